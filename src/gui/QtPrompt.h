#pragma once

#include "Prompt.h"

class QMessageBox;

namespace kt41::gui {

// The real dialogs: QMessageBox and QFileDialog.
class QtPrompt : public Prompt {
public:
    PromptButton Message(const MessageRequest& request) override;
    std::optional<QString> OpenFile(const FileRequest& request) override;
    std::optional<QString> ChooseFolder(const FolderRequest& request) override;
    std::optional<QStringList> AskFields(const FieldsRequest& request) override;

protected:
    std::optional<QString> AskSaveFileName(const FileRequest& request) override;
};

// The box shows each line of its text whole, as the text breaks it: Qt wraps
// a box's text at half the screen's width, which put the last word of a long
// line on a line of its own.
void KeepLinesWhole(QMessageBox& box);

// "Config files (*.c50)|*.c50|All files|*.*" as the name filters of a Qt file
// dialog: "Config files (*.c50)", "All files (*.*)".
QStringList QtNameFilters(const QString& pipeFilter);

} // namespace kt41::gui
