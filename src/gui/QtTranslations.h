#pragma once

class QCoreApplication;
class QTranslator;

namespace kt41::gui {

// Qt's own texts (the file and folder dialogs, the context menus of text
// fields) in Russian, whatever the system's locale: the program speaks
// Russian throughout. Loads Qt's Russian translation (the
// qt6-translations-l10n package) and, over it, the program's own small
// translation of the texts that one lacks (the file dialog's "Folder" type).
// Returns Qt's translator, owned by the application, or null when Qt's Russian
// translation is not installed; the program's own is installed either way.
QTranslator* InstallQtRussianTexts(QCoreApplication& application);

} // namespace kt41::gui
