/*
 * Provides a Qt fixture in which one temporary root per process holds the home folder, the
 * settings stores and a fresh copy of the program's data for each test. SetUpTestSuite points the
 * home and both QSettings scopes into that root and creates the single Application. SetUp empties
 * both settings stores, recreates the home folder and makes a new copy of the data folder the
 * current directory. StartProgram then builds ProgramWindows around a FakeControllerDriver and a
 * fixed port list.
 */
#include "GuiTest.h"

#include "app/Application.h"
#include "app/StartUp.h"
#include "gui/Settings.h"
#include "support/FakeControllerDriver.h"
#include "support/TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kt41::testing {

namespace {

// A function-local static, created on the first call; QTemporaryDir removes it when the process
// exits.
QTemporaryDir& Root() {
    static QTemporaryDir root;
    return root;
}

// Recursive copy. QFile::copy does not overwrite an existing file, and its result is ignored here.
void CopyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QFileInfo& entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            CopyTree(entry.filePath(), target);
        } else {
            QFile::copy(entry.filePath(), target);
        }
    }
}

// Takes ownership; sync writes the emptied store out before the object is destroyed on return.
void ClearSettings(std::unique_ptr<QSettings> settings) {
    settings->clear();
    settings->sync();
}

} // namespace

QString GuiTest::TempRoot() {
    return Root().path();
}

void GuiTest::SetUpTestSuite() {
    // Only the first suite redirects the paths and creates the application; later suites reuse it.
    if (QApplication::instance() != nullptr) {
        return;
    }
    const QString root = TempRoot();
    UseTemporaryHome(root);
    // Must come before any QSettings is created, or it would use the real user's stores.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root + "/settings/user");
    QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, root + "/settings/system");
    // Static because QApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "kt41-gui-tests";
    static char* argv[] = {name, nullptr};
    new app::Application(argc, argv); // lives for the whole test process
}

void GuiTest::SetUp() {
    ClearSettings(UserSettings());
    ClearSettings(MachineSettings());
    QDir(Home()).removeRecursively();
    QDir().mkpath(Home());
    // Each test gets a new folder: program1, program2, and so on.
    static int count = 0;
    programDir_ = TempRoot() + "/program" + QString::number(++count);
    CopyTree(QStringLiteral(KT41_SOURCE_DATA_DIR), programDir_);
    QDir::setCurrent(programDir_);
}

void GuiTest::TearDown() {
    // Leaves the folder before removing it.
    QDir::setCurrent(TempRoot());
    QDir(programDir_).removeRecursively();
}

QString GuiTest::Home() const {
    return TempRoot() + "/home";
}

QString GuiTest::Documents() const {
    return Home() + "/Documents";
}

std::unique_ptr<QSettings> GuiTest::UserSettings() {
    return gui::OpenUserSettings();
}

std::unique_ptr<QSettings> GuiTest::MachineSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::SystemScope,
                                       gui::kSettingsOrganization, gui::kSettingsApplication);
}

std::unique_ptr<app::ProgramWindows> GuiTest::StartProgram(const QStringList& commandLine,
                                                           const QStringList& ports) {
    app::ProgramWindows::Options options;
    options.Driver = std::make_unique<FakeControllerDriver>();
    options.CommandLine = commandLine;
    // The port list is captured by value, so the lambda still holds it after this call returns.
    options.Config.ListPorts = [ports] { return ports; };
    return std::make_unique<app::ProgramWindows>(std::move(options));
}

} // namespace kt41::testing
