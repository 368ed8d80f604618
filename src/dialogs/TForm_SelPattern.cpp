/*
 * A modal dialog for choosing a workbook template from the template files in a folder.
 * ChooseTemplate is the entry point: it creates the folder, fills the list with FillList, warns
 * and gives up when the list is empty, sizes the window with FitToList, centres it and runs exec.
 * Enter and a double click close the dialog with kModalResultOk. Esc and the close button go
 * through reject and end with kModalResultCancel. After an Ok, SelectedTemplate reads the chosen
 * name from the list.
 */
#include "TForm_SelPattern.h"

#include "ChoiceKeysHint.h"
#include "gui/DialogFrame.h"
#include "gui/Prompt.h"
#include "gui/WindowPlacement.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace kt41::dialogs {

namespace {

const QString kTemplatePattern = "*.xltx";
constexpr int kMinimumWidth = 260;
constexpr int kTextMargin = 32; // room beside the longest name (frame, padding)

} // namespace

TForm_SelPattern::TForm_SelPattern(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_SelPattern");
    setWindowTitle("Выбор шаблона");
    gui::SetFixedDialogFrame(*this);
    setModal(true);

    ListBox1 = new QListWidget;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setAccessibleName("Шаблоны архива");
    ListBox1->setUniformItemSizes(true);
    ListBox1->installEventFilter(this);
    Label_Keys = ChoiceKeysHint(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ListBox1);
    layout->addWidget(Label_Keys);

    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TForm_SelPattern::ListBox1DblClick);
}

int TForm_SelPattern::FillList(const QString& folder) {
    ListBox1->clear();
    // Only names ending in ".xltx" exactly: the file is opened by that name.
    QStringList names =
        QDir(folder).entryList({kTemplatePattern}, QDir::Files | QDir::CaseSensitive, QDir::NoSort);
    for (QString& name : names) {
        // Removes the pattern's length less its leading wildcard (5 characters), so "Report.xltx"
        // becomes "Report".
        name.chop(kTemplatePattern.size() - 1);
    }
    // Compares case-folded names in locale order, so "apple" comes before "Banana".
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded()) < 0;
    });
    // Each row is at least kItemHeight (16 px) high, or taller if the font needs it.
    const int height = std::max(kItemHeight, ListBox1->fontMetrics().height());
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, ListBox1);
        item->setSizeHint(QSize(0, height));
    }
    if (ListBox1->count() > 0) {
        // The first template is current, so Enter picks it straight away.
        ListBox1->setCurrentRow(0);
    }
    return ListBox1->count();
}

QString TForm_SelPattern::SelectedTemplate() const {
    const QListWidgetItem* item = ListBox1->currentItem();
    // A current item that is not selected gives an empty string, which ChooseTemplate still
    // returns as a value rather than nullopt.
    return item != nullptr && item->isSelected() ? item->text() : QString();
}

void TForm_SelPattern::FitToList() {
    // At least one row, though the window is only fitted when there are templates.
    const int rows = std::max(ListBox1->count(), 1);
    const int itemHeight = std::max(kItemHeight, ListBox1->fontMetrics().height());
    int width = kMinimumWidth;
    for (int i = 0; i < ListBox1->count(); ++i) {
        // Width is the widest name plus 32 px, and at least 260.
        width =
            std::max(width, ListBox1->fontMetrics().horizontalAdvance(ListBox1->item(i)->text()) +
                                kTextMargin);
    }
    // Also wide enough for the title text and the keys line.
    width = std::max(
        {width, gui::TitleBarWidth(windowTitle(), font()), Label_Keys->sizeHint().width()});
    int height = rows * itemHeight + 2 * ListBox1->frameWidth();
    // A long list scrolls rather than leave the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Caps the list at three quarters of the screen's available height: 1040 px allows 780.
        height = std::min(height, screen->availableGeometry().height() * 3 / 4);
    }
    setFixedSize(width, height + Label_Keys->sizeHint().height());
}

std::optional<QString> TForm_SelPattern::ChooseTemplate(const QString& folder) {
    // The folder is created first, so an empty list means there are no templates, not that the
    // folder is missing.
    QDir().mkpath(folder);
    if (FillList(folder) == 0) {
        gui::ShowWarningBox(parentWidget(), "Нет ни одного шаблона архива в папке: \n" +
                                                QDir::toNativeSeparators(folder) + "      ");
        return std::nullopt;
    }
    FitToList();
    gui::CenterWindow(*this, parentWidget());
    // Any result but Ok, including the Cancel set by reject, returns nothing.
    if (exec() != kModalResultOk) {
        return std::nullopt;
    }
    return SelectedTemplate();
}

void TForm_SelPattern::ListBox1DblClick() {
    done(kModalResultOk);
}

void TForm_SelPattern::reject() {
    // Maps Esc and the close button to kModalResultCancel instead of QDialog's default 0.
    done(kModalResultCancel);
}

bool TForm_SelPattern::ListBox1KeyDown(int key) {
    const int last = ListBox1->count() - 1;
    if (last < 0) {
        return false;
    }
    if (key == Qt::Key_Up && ListBox1->currentRow() == 0) {
        ListBox1->setCurrentRow(last);
        return true;
    }
    if (key == Qt::Key_Down && ListBox1->currentRow() == last) {
        ListBox1->setCurrentRow(0);
        return true;
    }
    return false;
}

bool TForm_SelPattern::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter closes with Ok even when nothing is selected.
            done(kModalResultOk);
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
        // Any other key is consumed only when it wraps round; otherwise the list handles it.
        return ListBox1KeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kt41::dialogs
