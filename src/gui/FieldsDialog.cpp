/*
 * Shows a modal dialog of one line edit per label, prefilled from the request's values, and
 * returns the edited texts in label order on OK, or nullopt on cancel. Every widget and layout is
 * given the stack-held dialog as owner, so all of them go with it when the function returns.
 */
#include "FieldsDialog.h"

#include "DialogFrame.h"
#include "Labelled.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace kt41::gui {

namespace {

// Wide enough for an address on one line.
constexpr int kFieldWidth = 360;

} // namespace

std::optional<QStringList> RunFieldsDialog(const FieldsRequest& request) {
    QDialog dialog(request.Owner);
    dialog.setObjectName("FieldsDialog");
    dialog.setWindowTitle(request.Caption);
    auto* layout = new QVBoxLayout(&dialog);
    if (!request.Text.isEmpty()) {
        auto* text = new QLabel(request.Text, &dialog);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    auto* form = new QFormLayout;
    std::vector<QLineEdit*> fields;
    for (int i = 0; i < request.Labels.size(); ++i) {
        // QList::value gives an empty string past the end, so labels without a value start with an
        // empty field.
        auto* field = new QLineEdit(request.Values.value(i), &dialog);
        // Each field is named by its index: "Field_0", "Field_1" and so on.
        field->setObjectName(QString("Field_%1").arg(i));
        field->setMinimumWidth(kFieldWidth);
        form->addRow(Labelled(new QLabel(request.Labels[i], &dialog), field), field);
        fields.push_back(field);
    }
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(&dialog);
    // As the default button, OK is pressed by Enter in any field.
    buttons->addButton("OK", QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    SetFixedDialogFrame(dialog);
    // exec runs a nested event loop until the dialog ends; closing the window counts as a
    // rejection.
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The texts are read while the dialog still exists; it and its fields are destroyed at the end
    // of the scope.
    QStringList texts;
    for (const QLineEdit* field : fields) {
        texts << field->text();
    }
    return texts;
}

} // namespace kt41::gui
