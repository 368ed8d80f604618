/*
 * Stands in for the program's prompt in tests: the constructor installs this object with
 * gui::InstallPrompt and keeps the prompt it replaced, and the destructor reinstalls that one, so
 * several of these must be destroyed in reverse order of creation. Each dialog call first appends
 * a Shown record to History and then takes its answer from the front of the queue for that kind of
 * dialog. Open and save dialogs draw from the same FileAnswers queue.
 */
#include "ScriptedPrompt.h"

namespace kt41::testing {

namespace {

// An empty queue and a scripted nullopt both give a cancelled dialog, but the nullopt is consumed:
// with {nullopt, "a"} the first call returns nullopt and the second returns "a".
std::optional<QString> Next(std::deque<std::optional<QString>>& answers) {
    if (answers.empty() || !answers.front().has_value()) {
        if (!answers.empty()) {
            answers.pop_front();
        }
        return std::nullopt;
    }
    const QString answer = *answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

ScriptedPrompt::ScriptedPrompt() : previous_(gui::InstallPrompt(this)) {}

ScriptedPrompt::~ScriptedPrompt() {
    gui::InstallPrompt(previous_);
}

std::vector<gui::MessageRequest> ScriptedPrompt::Messages() const {
    std::vector<gui::MessageRequest> messages;
    for (const Shown& shown : History) {
        if (shown.What == Kind::Message) {
            messages.push_back(shown.Message);
        }
    }
    return messages;
}

// WhileMessageShown stays set, and the installed prompt is unchanged.
void ScriptedPrompt::Clear() {
    History.clear();
    MessageAnswers.clear();
    FileAnswers.clear();
    FolderAnswers.clear();
    FieldsAnswers.clear();
}

gui::PromptButton ScriptedPrompt::Message(const gui::MessageRequest& request) {
    // The request is recorded before WhileMessageShown runs, so the callback already finds it in
    // History.
    History.push_back({Kind::Message, request, {}, {}, {}});
    if (WhileMessageShown) {
        WhileMessageShown(request);
    }
    if (!MessageAnswers.empty()) {
        const gui::PromptButton answer = MessageAnswers.front();
        MessageAnswers.pop_front();
        return answer;
    }
    // Without a scripted answer, Cancel wins wherever it is offered. Otherwise the first button is
    // returned, or Ok when the request lists no buttons.
    if (request.Buttons.contains(gui::PromptButton::Cancel)) {
        return gui::PromptButton::Cancel;
    }
    return request.Buttons.isEmpty() ? gui::PromptButton::Ok : request.Buttons.front();
}

std::optional<QString> ScriptedPrompt::OpenFile(const gui::FileRequest& request) {
    History.push_back({Kind::OpenFile, {}, request, {}, {}});
    return Next(FileAnswers);
}

std::optional<QString> ScriptedPrompt::AskSaveFileName(const gui::FileRequest& request) {
    History.push_back({Kind::SaveFile, {}, request, {}, {}});
    // Shares FileAnswers with OpenFile, so a script that mixes the two must queue its answers in
    // call order.
    return Next(FileAnswers);
}

std::optional<QString> ScriptedPrompt::ChooseFolder(const gui::FolderRequest& request) {
    History.push_back({Kind::ChooseFolder, {}, {}, request, {}});
    return Next(FolderAnswers);
}

std::optional<QStringList> ScriptedPrompt::AskFields(const gui::FieldsRequest& request) {
    History.push_back({Kind::Fields, {}, {}, {}, request});
    if (FieldsAnswers.empty()) {
        return std::nullopt;
    }
    // Read before the pop, since the front element is gone afterwards; a scripted nullopt is
    // consumed like any other entry.
    const bool given = FieldsAnswers.front().has_value();
    const QStringList texts = FieldsAnswers.front().value_or(QStringList());
    FieldsAnswers.pop_front();
    return given ? std::optional<QStringList>(texts) : std::nullopt;
}

} // namespace kt41::testing
