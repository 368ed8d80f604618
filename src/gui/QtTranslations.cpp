#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>
#include <cstring>

namespace kt41::gui {

namespace {

struct MissingText {
    const char* Context;
    const char* Source;
    const char* Russian;
};

// Qt's texts that its Russian translation leaves in English. The file
// dialog's "Type" column names a folder by QAbstractFileIconProvider::type(),
// a class whose texts the translation does not have (it knows them under an
// older class name).
constexpr std::array kMissingTexts{
    MissingText{"QAbstractFileIconProvider", "Folder", "Папка"},
    MissingText{"QAbstractFileIconProvider", "File Folder", "Папка"},
    MissingText{"QAbstractFileIconProvider", "Drive", "Диск"},
    MissingText{"QAbstractFileIconProvider", "File", "Файл"},
    MissingText{"QAbstractFileIconProvider", "Shortcut", "Ярлык"},
    MissingText{"QAbstractFileIconProvider", "Alias", "Псевдоним"},
    MissingText{"QAbstractFileIconProvider", "Unknown", "Неизвестно"},
};

// The program's own translation of those texts; it answers nothing else, so
// Qt's translation below it answers the rest.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (context == nullptr || sourceText == nullptr) {
            return {};
        }
        for (const MissingText& text : kMissingTexts) {
            if (std::strcmp(context, text.Context) == 0 &&
                std::strcmp(sourceText, text.Source) == 0) {
                return QString::fromUtf8(text.Russian);
            }
        }
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

QTranslator* InstallQtRussianTexts(QCoreApplication& application) {
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::Russian), "qtbase", "_",
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        translator = nullptr;
    }
    // Installed last, so it is asked first.
    QCoreApplication::installTranslator(new MissingQtTexts(&application));
    return translator;
}

} // namespace kt41::gui
