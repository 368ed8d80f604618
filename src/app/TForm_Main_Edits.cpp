// Edits nobody has kept: the caption carries "* " in front while the
// configuration differs from what was last read, written, loaded or saved,
// and quitting or opening another file asks first.
#include "TForm_Main.h"
#include "gui/Prompt.h"

#include <QAction>
#include <QTimer>

namespace kt41::app {

namespace {

const QString kEditedMark = "* ";
// The pages and dialogs change the model in many places; a glance at it this
// often keeps the mark up to date without each of them telling.
constexpr int kEditsWatchInterval = 250;

} // namespace

void TForm_Main::WatchEdits() {
    auto* watch = new QTimer(this);
    watch->setObjectName("Timer_Edits");
    watch->setInterval(kEditsWatchInterval);
    connect(watch, &QTimer::timeout, this, &TForm_Main::ShowEditedMark);
    watch->start();
    KeepConfiguration();
}

void TForm_Main::KeepConfiguration() {
    baseline_.Take(session_.Model());
    ShowEditedMark();
}

bool TForm_Main::ConfigurationEdited() const {
    // A model that may not be saved (a read broke off, the connection
    // closed) has nothing to keep.
    return service::CommandsOf(session_.State()).SaveFile && baseline_.Differs(session_.Model());
}

void TForm_Main::ShowEditedMark() {
    const bool edited = ConfigurationEdited();
    if (captionMarked_ && *captionMarked_ == edited) {
        return;
    }
    captionMarked_ = edited;
    setWindowTitle((edited ? kEditedMark : QString()) + MainWindowCaption());
}

bool TForm_Main::KeepEditsBeforeLeaving() {
    if (!ConfigurationEdited()) {
        return true;
    }
    gui::MessageRequest request;
    request.Caption = "Подтверждение";
    request.Text = "Сохранить изменения?";
    request.Icon = gui::PromptIcon::Question;
    request.Buttons = {gui::PromptButton::Yes, gui::PromptButton::No, gui::PromptButton::Cancel};
    request.Default = gui::PromptButton::Yes;
    request.Topmost = true;
    request.Owner = this;
    switch (gui::CurrentPrompt().Message(request)) {
    case gui::PromptButton::Yes:
        FileSaveAs1Execute();
        // A save that was cancelled or failed keeps the window as it is.
        return !ConfigurationEdited();
    case gui::PromptButton::No:
        return true;
    default:
        return false;
    }
}

} // namespace kt41::app
