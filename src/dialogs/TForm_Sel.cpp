/*
 * A modal dialog for picking one entry from a short list. PrepareChoices fills and sizes it, and
 * showEvent clears the outcome of the previous showing. Key presses on the list pass through
 * eventFilter, first to ListBox1KeyDown (wrap-round) and then to ListBox1KeyPress (Enter and Esc).
 * Enter and a double click go through Accept, and every ending goes through done. done calls
 * FormClose before closing, so Accepted, ChosenIndex and LastKey hold the result once exec
 * returns.
 */
#include "TForm_Sel.h"

#include "ChoiceKeysHint.h"
#include "gui/DialogFrame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kt41::dialogs {

TForm_Sel::TForm_Sel(QWidget* parent) : QDialog(parent) {
    setObjectName("Form_Sel");
    gui::SetFixedDialogFrame(*this);
    setModal(true);
    ListBox1 = new QListWidget;
    ListBox1->setObjectName("ListBox1");
    ListBox1->setAccessibleName("Варианты выбора");
    QFont font = ListBox1->font();
    font.setBold(true);
    font.setPixelSize(kFontPixels);
    ListBox1->setFont(font);
    ListBox1->setUniformItemSizes(true);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ListBox1->installEventFilter(this);
    Label_Keys = ChoiceKeysHint(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ListBox1);
    layout->addWidget(Label_Keys);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { ListBox1DblClick(); });
}

void TForm_Sel::PrepareChoices(const QStringList& choices, int preselected) {
    ListBox1->clear();
    for (const QString& choice : choices) {
        auto* item = new QListWidgetItem(choice, ListBox1);
        item->setSizeHint(QSize(0, kItemHeight));
    }
    // Two entries high and as wide as the second entry's text, plus the frame
    // and the line of keys below.
    const QFontMetrics metrics(ListBox1->font());
    // Picks the entry that sets the width: with 3 choices index min(1,2)=1, with 1 choice
    // min(1,0)=0, and with none min(1,-1)=-1, where value() gives an empty string.
    const QString sizing = choices.value(std::min<int>(1, int(choices.size()) - 1));
    const int frame = 2 * ListBox1->frameWidth();
    // The list is at least two rows high and otherwise one row per choice: 3 choices with a font
    // 19 px high give 3*max(20,19)=60.
    const int height = std::max(int(choices.size()), 2) * std::max(kItemHeight, metrics.height());
    const QSize keys = Label_Keys->sizeHint();
    // Width is the sizing text plus 12 and the frame, but never narrower than the keys line under
    // the list.
    setFixedSize(std::max(metrics.horizontalAdvance(sizing) + 12 + frame, keys.width()),
                 height + frame + 1 + keys.height());
    if (preselected >= 0 && preselected < ListBox1->count()) {
        ListBox1->setCurrentRow(preselected);
    } else {
        // Both calls are needed, because HighlightedIndex reads the selection and not the current
        // row.
        ListBox1->setCurrentRow(-1);
        ListBox1->clearSelection();
    }
}

int TForm_Sel::HighlightedIndex() const {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    // Goes by selection, so a current row that is not selected counts as none (-1).
    return selected.isEmpty() ? -1 : ListBox1->row(selected.front());
}

void TForm_Sel::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Reset on each showing, so a dialog used again does not report the previous outcome.
    accepted_ = false;
    chosen_ = -1;
    lastKey_ = 0;
    ListBox1->setFocus(Qt::OtherFocusReason);
}

bool TForm_Sel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The wrap-round check runs first; keys neither handler takes fall through to the list's
        // own navigation.
        if (ListBox1KeyDown(key) || ListBox1KeyPress(key)) {
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TForm_Sel::ListBox1KeyDown(int key) {
    const int count = ListBox1->count();
    if (count == 0) {
        return false;
    }
    const int current = ListBox1->currentRow();
    // With no current row (-1), neither wrap case matches and the list moves as usual.
    if (key == Qt::Key_Up && current == 0) {
        ListBox1->setCurrentRow(count - 1);
        return true;
    }
    if (key == Qt::Key_Down && current == count - 1) {
        ListBox1->setCurrentRow(0);
        return true;
    }
    return false;
}

bool TForm_Sel::ListBox1KeyPress(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Accept(key);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // Stored before done so that LastKey reports Esc after the dialog closes.
        lastKey_ = key;
        done(kModalResultCancel);
        return true;
    }
    return false;
}

void TForm_Sel::ListBox1DblClick() {
    // Key 0 marks an accept that came from the mouse.
    Accept(0);
}

void TForm_Sel::Accept(int key) {
    lastKey_ = key;
    chosen_ = HighlightedIndex();
    // Enter with nothing highlighted gives chosen_ -1, accepted_ false and a cancel.
    accepted_ = chosen_ >= 0;
    done(accepted_ ? kModalResultOk : kModalResultCancel);
}

void TForm_Sel::FormClose() {
    // Closing without a prior accept counts as a cancel.
    if (!accepted_) {
        // Even a cancel records the entry highlighted at closing.
        chosen_ = HighlightedIndex();
    }
}

void TForm_Sel::done(int result) {
    // Any non-Ok result, including QDialog's own reject value 0 from the close button, clears the
    // accept. A direct done(kModalResultOk) without Accept still ends as a cancel unless accepted_
    // was already set.
    if (result != kModalResultOk) {
        accepted_ = false;
    }
    FormClose();
    QDialog::done(accepted_ ? kModalResultOk : kModalResultCancel);
}

} // namespace kt41::dialogs
