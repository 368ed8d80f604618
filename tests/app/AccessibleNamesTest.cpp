// What a screen reader says for each control of the program's windows.
#include "app/StartUp.h"
#include "app/TForm_Main.h"
#include "dialogs/TForm_Compare.h"
#include "support/GuiTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>

namespace kt41::app {
namespace {

using testing::GuiTest;

class AccessibleNamesTest : public GuiTest {};

// The controls a user reaches by keyboard or mouse: buttons, boxes, fields,
// lists, grids and the log. The parts of a list, a grid or a scrolling field
// (scroll bars, headings, the corner button) and the field inside a spin box
// or a drop-down list are named by their owner.
bool IsControl(const QWidget& widget) {
    if (qobject_cast<const QScrollBar*>(&widget) != nullptr) {
        return false;
    }
    for (const QWidget* owner = widget.parentWidget(); owner != nullptr && !owner->isWindow();
         owner = owner->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(owner) != nullptr) {
            return false;
        }
    }
    if (qobject_cast<const QPlainTextEdit*>(&widget) != nullptr) {
        return true;
    }
    if (qobject_cast<const QLineEdit*>(&widget) != nullptr) {
        const QWidget* parent = widget.parentWidget();
        return qobject_cast<const QAbstractSpinBox*>(parent) == nullptr &&
               qobject_cast<const QComboBox*>(parent) == nullptr;
    }
    return qobject_cast<const QAbstractButton*>(&widget) != nullptr ||
           qobject_cast<const QComboBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSpinBox*>(&widget) != nullptr ||
           qobject_cast<const QAbstractSlider*>(&widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(&widget) != nullptr;
}

// Texts that are names although they have no Russian letter.
bool IsAcceptedName(const QString& name) {
    static const QRegularExpression cyrillic("[А-Яа-яЁё]");
    static const QStringList allowed{"OK", "...", "<<", ">>"};
    return cyrillic.match(name).hasMatch() || allowed.contains(name);
}

// What a screen reader calls the control: its name, or for a drop-down list,
// whose name on Linux is its current entry, the label that labels it.
QString SpokenName(QWidget& widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    if (accessible == nullptr) {
        return {};
    }
    if (qobject_cast<QComboBox*>(&widget) != nullptr) {
        const auto labels = accessible->relations(QAccessible::Label);
        return labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name);
    }
    return accessible->text(QAccessible::Name);
}

TEST_F(AccessibleNamesTest, EveryControlOfEveryWindowHasARussianName) {
    auto program = StartProgram({"-C"});
    TForm_Main& main = program->Main();
    main.show();
    main.ShowComparison(main.Model(), "В приборе", "Прибор с адресом 1"); // made on first use
    QStringList unnamed;
    QList<QWidget*> windows{&main};
    for (QWidget* child : main.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow()) {
            windows << child;
        }
    }
    for (QWidget* window : windows) {
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (widget->window() != window || !IsControl(*widget)) {
                continue;
            }
            const QString name = SpokenName(*widget);
            if (!IsAcceptedName(name)) {
                unnamed << window->objectName() + "/" + widget->objectName() + " [" +
                               widget->metaObject()->className() + "] \"" + name + "\"";
            }
        }
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join("\n").toStdString();
    main.Form_Compare->close();
}

} // namespace
} // namespace kt41::app
