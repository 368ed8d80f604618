/*
 * Keeps the one slot for an installed Prompt, with a static QtPrompt standing in while the slot is
 * empty, and builds the save loop, the overwrite question and the error and warning shorthands on
 * top of it. SaveFile calls the derived AskSaveFileName and then AskToReplace on the same prompt,
 * so a scripted prompt answers both the dialog and the question. Every shorthand goes through
 * CurrentPrompt() at the moment it is called, so a prompt installed later takes effect at once.
 */
#include "Prompt.h"

#include "QtPrompt.h"

#include <QDir>
#include <QFileInfo>

namespace kt41::gui {

namespace {

// A function-local static is initialized at its first call, whatever order the files' statics are
// initialized in.
Prompt*& Installed() {
    static Prompt* installed = nullptr;
    return installed;
}

} // namespace

std::optional<QString> Prompt::SaveFile(const FileRequest& request) {
    // A copy, so its folder and name can follow the last choice while the original's flag and
    // owner are read unchanged.
    FileRequest asked = request;
    for (;;) {
        auto path = AskSaveFileName(asked);
        // Cancel, no overwrite check wanted, or a file not there yet: the result goes straight
        // back.
        if (!path || !request.OverwritePrompt || !QFileInfo::exists(*path)) {
            return path;
        }
        if (AskToReplace(*this, *path, request.Owner)) {
            return path;
        }
        // "Нет": back to the dialog, where the name can be changed.
        const QFileInfo chosen(*path);
        asked.Folder = QDir::toNativeSeparators(chosen.absolutePath());
        asked.FileName = chosen.fileName();
    }
}

Prompt& CurrentPrompt() {
    if (Installed() != nullptr) {
        return *Installed();
    }
    // Built only when first needed; InstallPrompt(nullptr) makes it current again.
    static QtPrompt qtPrompt;
    return qtPrompt;
}

Prompt* InstallPrompt(Prompt* prompt) {
    Prompt* previous = Installed();
    Installed() = prompt;
    return previous;
}

namespace {

void ShowBox(QWidget* owner, const QString& text, const QString& caption, PromptIcon icon,
             const QString& detail = {}) {
    MessageRequest request;
    request.Caption = caption;
    request.Text = text;
    request.Detail = detail;
    request.Icon = icon;
    request.Topmost = true;
    request.Owner = owner;
    CurrentPrompt().Message(request);
}

} // namespace

void ShowErrorBox(QWidget* owner, const QString& text, const QString& caption) {
    ShowBox(owner, text, caption, PromptIcon::Error);
}

void ShowErrorBoxWithDetail(QWidget* owner, const QString& text, const QString& detail) {
    ShowBox(owner, text, "Ошибка", PromptIcon::Error, detail);
}

void ShowWarningBox(QWidget* owner, const QString& text, const QString& caption) {
    ShowBox(owner, text, caption, PromptIcon::Warning);
}

QString OverwriteCaption() {
    return "Подтверждение сохранения";
}

QString OverwriteText(const QString& path) {
    return QString("Файл %1 уже существует.\nЗаменить его?").arg(QFileInfo(path).fileName());
}

bool AskToReplace(Prompt& prompt, const QString& path, QWidget* owner) {
    MessageRequest question;
    question.Caption = OverwriteCaption();
    question.Text = OverwriteText(path);
    question.Icon = PromptIcon::Warning;
    question.Buttons = {PromptButton::Yes, PromptButton::No};
    question.Owner = owner;
    return prompt.Message(question) == PromptButton::Yes;
}

} // namespace kt41::gui
