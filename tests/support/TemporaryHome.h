#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace kt41::testing {

// Points the program's home, settings, data (the archive history included),
// cache and runtime folders below `root`, so that a test or a bench never
// touches the user's, and runs offscreen unless a platform is set. Called
// before the application object is made.
inline void UseTemporaryHome(const QString& root) {
    const QString home = root + "/home";
    QDir().mkpath(home);
    QDir().mkpath(root + "/runtime");
    QFile::setPermissions(root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toUtf8());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + "/runtime").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

} // namespace kt41::testing
