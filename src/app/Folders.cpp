/*
 * Finds the platform's special folders and the product folders below them. GetSpecialFolder falls
 * back from the documents location to the generic data location and then to the home folder. The
 * Existing, EnsureFolder and Join helpers create folders and build native paths. ProgramFolder
 * looks for the delivered template and configuration subfolders in the current directory, then
 * beside the executable.
 */
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace kt41::app {

namespace {

// Empty when the location cannot be found or created, which lets GetSpecialFolder move on to its
// next fallback.
QString Existing(QStandardPaths::StandardLocation location) {
    const QString path = QStandardPaths::writableLocation(location);
    return EnsureFolder(path) ? QDir::toNativeSeparators(path) : QString();
}

QString Join(const QString& base, const QString& relative) {
    return QDir::toNativeSeparators(QDir(base).filePath(relative));
}

// The empty check matters because a QDir on an empty path means the current directory.
bool HoldsDeliveredFiles(const QString& folder) {
    const QDir dir(folder);
    return !folder.isEmpty() && dir.exists(kTemplateSubfolder) && dir.exists(kConfigSubfolder);
}

} // namespace

QString GetSpecialFolder(int identifier) {
    QString path;
    // Both identifiers map to the same documents location.
    if (identifier == kFolderPersonal || identifier == kFolderDocuments) {
        path = Existing(QStandardPaths::DocumentsLocation);
    } else if (identifier != kFolderAppData) {
        return {};
    }
    if (path.isEmpty()) {
        path = Existing(QStandardPaths::GenericDataLocation);
    }
    if (path.isEmpty()) {
        // The last resort; the home folder is neither checked nor created.
        path = QDir::toNativeSeparators(QDir::homePath());
    }
    return path;
}

bool EnsureFolder(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    // isDir is false for an existing plain file; mkpath then fails and false is returned.
    if (QFileInfo(path).isDir()) {
        return true;
    }
    return QDir().mkpath(path);
}

bool CopyFileIfMissing(const QString& source, const QString& target) {
    // An existing target is never overwritten and counts as success even when the source is
    // missing.
    if (QFileInfo::exists(target)) {
        return true;
    }
    return QFileInfo(source).isFile() && QFile::copy(source, target);
}

QString ProgramFolder() {
    const QString current = QDir::currentPath();
    if (HoldsDeliveredFiles(current)) {
        return QDir::toNativeSeparators(current);
    }
    // Installed beside bin/; the build tree has a link to data/ in that place.
    const QString installed =
        QCoreApplication::applicationDirPath() + "/" + catalogue::kInstalledDataFolder;
    if (HoldsDeliveredFiles(installed)) {
        return QDir::toNativeSeparators(QDir(installed).absolutePath());
    }
    // When neither place holds both subfolders, the current directory is used anyway.
    return QDir::toNativeSeparators(current);
}

QString UserGuidePath() {
    // cleanPath resolves the ".." so the returned path has no parent step.
    return QDir::toNativeSeparators(QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                    "/../share/doc/kt41-config/user-guide.html"));
}

QString ProductFolder(int identifier) {
    return Join(GetSpecialFolder(identifier), catalogue::kProductFolder);
}

QString DefaultArchiveFolder() {
    return Join(ProductFolder(kFolderPersonal), catalogue::kArchiveSubfolder);
}

QString TemplateFolder() {
    // The trailing separator lets callers append a file name directly.
    return Join(ProductFolder(kFolderDocuments), kTemplateSubfolder) + QDir::separator();
}

QString DefaultConfigFolder() {
    return Join(ProductFolder(kFolderPersonal), kConfigSubfolder);
}

// Personal and documents resolve to the same folder, so this equals DefaultConfigFolder.
QString RescueFolder() {
    return Join(ProductFolder(kFolderDocuments), kConfigSubfolder);
}

} // namespace kt41::app
