/*
 * These are tests for the main window's settings dialog and for what the program does on its first
 * start. Each test starts the program through the GuiTest fixture, finds the dialog's controls by
 * object name, and drives them. It then calls the dialog's handlers for OK (Button1Click), Cancel
 * (Button2Click or reject) and Apply (Button3Click). The checks cover three places: what the
 * controls show, the running program's Settings and ComPort1, and the values kept in UserSettings.
 * OK stores every value, but the port and the folders reach the running program only at the next
 * start or through Apply. Cancel shows the stored values again. A test restarts the program by
 * assigning a new StartProgram result to the same variable.
 */
#include "app/Folders.h"
#include "app/StartUp.h"
#include "app/TForm_Config.h"
#include "support/FakeControllerDriver.h"
#include "support/GuiTest.h"
#include "support/PostgresServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace kt41::app {
namespace {

using testing::GuiTest;

// The controls of the settings dialog, found by name.
struct ConfigControls {
    // Looks up each control among the dialog's children by object name. findChild gives null for a
    // name it does not find, so a renamed control turns into a null field here.
    explicit ConfigControls(TForm_Config& d)
        : Dialog(d), Port(d.findChild<QComboBox*>("ComComboBox1")),
          Dtr(d.findChild<QComboBox*>("ComboBox_DTR")),
          Rts(d.findChild<QComboBox*>("ComboBox_RTS")),
          Count(d.findChild<QSpinBox*>("SpinEdit_AmountMeasure")),
          ConfigFolder(d.findChild<QLineEdit*>("Edit_SavePath")),
          ArchiveFolder(d.findChild<QLineEdit*>("Edit_SavePathArx")),
          ZeroNumID(d.findChild<QCheckBox*>("CheckBox_ZeroNumID")),
          ReadConfig(d.findChild<QCheckBox*>("CheckBox_ReadConfig")),
          Ok(d.findChild<QPushButton*>("Button1")), Cancel(d.findChild<QPushButton*>("Button2")),
          Apply(d.findChild<QPushButton*>("Button3")) {}

    // This is a reference to the dialog, which must outlive the struct. The control pointers
    // belong to the dialog as Qt children, so the struct owns nothing.
    TForm_Config& Dialog;
    QComboBox* Port;
    QComboBox* Dtr;
    QComboBox* Rts;
    QSpinBox* Count;
    QLineEdit* ConfigFolder;
    QLineEdit* ArchiveFolder;
    QCheckBox* ZeroNumID;
    QCheckBox* ReadConfig;
    // Ok, Cancel and Apply are the dialog's Button1, Button2 and Button3, whose click handlers
    // several tests call directly instead of clicking.
    QPushButton* Ok;
    QPushButton* Cancel;
    QPushButton* Apply;
};

class SettingsDialogTest : public GuiTest {
protected:
    // These are the keys that OK writes for the basic settings. The first-start test checks that
    // none of them exists, because defaults are shown but not stored.
    static const QStringList& EightValues() {
        static const QStringList names{"ComPort",   "DTR",        "RTS",       "Savepath_Arx",
                                       "Save_path", "ReadConfig", "ZeroNumID", "amount_measure"};
        return names;
    }
    // The dialog shows paths with native separators, so expected paths are converted the same way
    // before they are compared with the field text.
    static QString Native(const QString& path) { return QDir::toNativeSeparators(path); }
    // This is the folder below the user's documents where the first start creates CNF, the archive
    // folder and the template folder.
    QString Product() const { return Documents() + "/Orvald/Конфигурация KT-41"; }
    // Returns an empty array when the file cannot be opened. Two missing files therefore compare
    // equal, which is why the first-start test also checks that the copy is not empty.
    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QFile::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(SettingsDialogTest, FirstStartShowsDefaultsPreparesFoldersAndStoresNothing) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    ConfigControls c(*main.Form_Config);

    EXPECT_EQ(c.ConfigFolder->text(), Native(Product() + "/CNF"));
    EXPECT_EQ(c.ArchiveFolder->text(), Native(Product() + "/Архивы"));
    EXPECT_EQ(c.Dtr->currentText(), "Нет");
    EXPECT_EQ(c.Rts->currentText(), "Нет");
    EXPECT_FALSE(c.ZeroNumID->isChecked());
    EXPECT_FALSE(c.ReadConfig->isChecked());
    EXPECT_EQ(c.Count->value(), 16);
    // No port is stored, so nothing is selected (index -1) and the serial port is given no name.
    EXPECT_EQ(c.Port->currentIndex(), -1);
    EXPECT_EQ(main.ComPort1.PortName, "");

    EXPECT_EQ(main.Settings.ConfigFolder, c.ConfigFolder->text());
    EXPECT_EQ(main.Settings.ArchiveFolder, c.ArchiveFolder->text());
    // The default start offers ports, so PortsPresent is true even though none is selected.
    EXPECT_TRUE(main.Settings.PortsPresent);
    EXPECT_EQ(main.Settings.AmountMeasure, 16);

    EXPECT_TRUE(QDir(Product() + "/Архивы").exists());
    EXPECT_TRUE(QDir(Product() + "/CNF").exists());
    const QString copiedTemplate = Product() + "/Шаблоны_Архива/Архив KT-41.xltx";
    const QString copiedRescue = Product() + "/CNF/R50_№ Rescue.c50";
    // The template is copied under a different name than its source in the program folder; the
    // comparison is byte for byte.
    EXPECT_EQ(Contents(copiedTemplate),
              Contents(ProgramDir() + "/Шаблоны_Архива/Шаблон Orvald.xltx"));
    EXPECT_EQ(Contents(copiedRescue), Contents(ProgramDir() + "/CNF/R50_№ Rescue.c50"));
    EXPECT_FALSE(Contents(copiedRescue).isEmpty());

    // Defaults reach Settings and the controls, yet none of the eight keys may be written until
    // the user confirms the dialog.
    auto settings = UserSettings();
    for (const QString& name : EightValues()) {
        EXPECT_FALSE(settings->contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(Prompt.History.empty());
}

TEST_F(SettingsDialogTest, FirstRunCopiesNeverOverwriteAndMissingSourcesAreSkipped) {
    const QString copiedRescue = Product() + "/CNF/R50_№ Rescue.c50";
    // A file already sits where the rescue configuration would be copied, to prove that the
    // first-run copy leaves it untouched.
    QDir().mkpath(Product() + "/CNF");
    {
        QFile mine(copiedRescue);
        ASSERT_TRUE(mine.open(QFile::WriteOnly));
        mine.write("mine");
    }
    // With the template's source gone, the copy is skipped without a prompt, but its target folder
    // is still made.
    QFile::remove(ProgramDir() + "/Шаблоны_Архива/Шаблон Orvald.xltx");

    auto program = StartProgram();

    EXPECT_EQ(Contents(copiedRescue), "mine");
    EXPECT_TRUE(QDir(Product() + "/Шаблоны_Архива").exists());
    EXPECT_FALSE(QFile::exists(Product() + "/Шаблоны_Архива/Архив KT-41.xltx"));
    EXPECT_TRUE(Prompt.History.empty());
}

TEST_F(SettingsDialogTest, OkStoresEverythingButLeavesPortAndFoldersUntilNextStart) {
    // A stored port is opened at start, so the test can show that OK does not switch the running
    // port.
    UserSettings()->setValue("ComPort", "COM1");
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    ConfigControls c(*main.Form_Config);
    ASSERT_EQ(main.ComPort1.PortName, "COM1");
    const QString folderBefore = main.Settings.ConfigFolder;

    c.Port->setCurrentText("COM3");
    c.Dtr->setCurrentText("Да");
    c.ConfigFolder->setText("/typed/cnf");
    c.ZeroNumID->setChecked(true);
    c.Count->setValue(40);
    // Button1Click is OK. It writes every value, changed or not, as the unchanged RTS "Нет" and
    // ArchiveFolder below show.
    main.Form_Config->Button1Click();

    auto settings = UserSettings();
    EXPECT_EQ(settings->value("ComPort").toString(), "COM3");
    EXPECT_EQ(settings->value("DTR").toString(), "Да");
    EXPECT_EQ(settings->value("RTS").toString(), "Нет");
    EXPECT_EQ(settings->value("Save_path").toString(), "/typed/cnf");
    EXPECT_EQ(settings->value("Savepath_Arx").toString(), c.ArchiveFolder->text());
    EXPECT_EQ(settings->value("ZeroNumID").toInt(), 1);
    EXPECT_EQ(settings->value("ReadConfig").toInt(), 0);
    EXPECT_EQ(settings->value("amount_measure").toInt(), 40);
    // A typed folder is stored as text only; the folder is created neither now nor as a check.
    EXPECT_FALSE(QDir("/typed/cnf").exists()); // stored as typed, not created

    // The port and the config folder keep their start values until the next start. ZeroNumID and
    // AmountMeasure, by contrast, take effect at once.
    EXPECT_EQ(main.ComPort1.PortName, "COM1");
    EXPECT_FALSE(main.ComPort1.Dtr);
    EXPECT_EQ(main.Settings.ConfigFolder, folderBefore);
    EXPECT_TRUE(main.Settings.ZeroNumID);
    EXPECT_EQ(main.Settings.AmountMeasure, 40);

    // The next start takes the stored port, but DTR waits for Применить.
    program.reset();
    program = StartProgram();
    TForm_Main& again = program->Main();
    ConfigControls d(*again.Form_Config);
    EXPECT_EQ(again.ComPort1.PortName, "COM3");
    EXPECT_EQ(d.Dtr->currentText(), "Да");
    // The stored "Да" is shown in the DTR box after a restart, but the opened port gets DTR only
    // when Apply is pressed.
    EXPECT_FALSE(again.ComPort1.Dtr);
    EXPECT_EQ(again.Settings.ConfigFolder, "/typed/cnf");
    EXPECT_TRUE(d.ZeroNumID->isChecked());
}

// "Общий журнал": the button tries the server as typed and says what it
// found or what failed; OK keeps the URI for the archive page.
TEST_F(SettingsDialogTest, TheCompanyHistoryIsTriedAndKept) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    auto* uri = main.Form_Config->findChild<QLineEdit*>("Edit_CompanyHistory");
    auto* tryIt = main.Form_Config->findChild<QPushButton*>("Button_TryCompanyHistory");
    auto* said = main.Form_Config->findChild<QLabel*>("Label_CompanyHistory");
    ASSERT_TRUE(uri && tryIt && said);
    EXPECT_EQ(uri->text(), "");

    testing::PostgresServer& server = testing::PostgresServer::Shared();
    // NewDatabase returns the URI of a new, empty database. The second URI names the same database
    // with a user the server is expected to refuse.
    const QString empty = QString::fromStdString(server.NewDatabase());
    const QString wrong = QString::fromStdString(
        server.Uri(testing::PostgresServer::DatabaseOf(empty.toStdString()), "kt41_wrong"));
    // Each case pairs the typed text with a fragment of the label's answer. A plain file path gets
    // the expected URI form as its answer.
    const std::pair<QString, QString> cases[] = {
        {empty, "доступна и пуста"},
        {wrong, "не принял имя пользователя или пароль"},
        {"/home/engineer/archive.sqlite", "postgresql://пользователь@сервер:порт/база"},
    };
    for (const auto& [typed, says] : cases) {
        uri->setText(typed);
        tryIt->click();
        EXPECT_TRUE(said->text().contains(says)) << said->text().toStdString();
    }
    // Surrounding spaces are typed on purpose: OK stores the URI trimmed, both in UserSettings and
    // in Settings.
    uri->setText(" " + empty + " ");
    main.Form_Config->Button1Click();
    EXPECT_EQ(UserSettings()->value("CompanyHistory").toString(), empty);
    EXPECT_EQ(main.Settings.CompanyHistory, empty);
}

TEST_F(SettingsDialogTest, ApplySetsPortAndFoldersAndStoresAndCancelUndoesNothingAfterIt) {
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    ConfigControls c(*main.Form_Config);

    // Apply starts disabled and is enabled only by changes to the port, DTR, RTS or other tracked
    // controls, not by typing in a folder field.
    EXPECT_FALSE(c.Apply->isEnabled());
    c.ArchiveFolder->setText("/typed/arx");
    EXPECT_FALSE(c.Apply->isEnabled()) << "typing in a folder field enables nothing";
    c.Port->setCurrentText("COM3");
    c.Dtr->setCurrentText("Да");
    c.Rts->setCurrentText("Да");
    EXPECT_TRUE(c.Apply->isEnabled());
    EXPECT_TRUE(c.Ok->isEnabled());

    // Button3Click is Apply. Unlike OK, it sets the port name, DTR, RTS and the folders on the
    // running program at once, stores the values, and disables itself again.
    main.Form_Config->Button3Click();
    EXPECT_EQ(main.ComPort1.PortName, "COM3");
    EXPECT_TRUE(main.ComPort1.Dtr);
    EXPECT_TRUE(main.ComPort1.Rts);
    EXPECT_EQ(main.Settings.ArchiveFolder, "/typed/arx");
    EXPECT_EQ(UserSettings()->value("Savepath_Arx").toString(), "/typed/arx");
    EXPECT_EQ(UserSettings()->value("ComPort").toString(), "COM3");
    EXPECT_FALSE(c.Apply->isEnabled());

    // Cancel after Apply changes nothing, because Cancel shows the stored values and Apply has
    // just stored them.
    main.Form_Config->Button2Click();
    EXPECT_EQ(c.Port->currentText(), "COM3");
    EXPECT_EQ(c.ArchiveFolder->text(), "/typed/arx");
    EXPECT_EQ(main.ComPort1.PortName, "COM3");
    EXPECT_EQ(UserSettings()->value("DTR").toString(), "Да");
}

TEST_F(SettingsDialogTest, CancelShowsStoredValuesAgainAndGivesThePortTheStoredName) {
    UserSettings()->setValue("ComPort", "COM1");
    auto program = StartProgram();
    TForm_Main& main = program->Main();
    ConfigControls c(*main.Form_Config);

    c.Port->setCurrentText("COM3");
    c.ReadConfig->setChecked(true);
    c.Count->setValue(77);
    // The port's name is changed outside the dialog to show that Cancel gives the port the stored
    // name again, not just the dialog's text.
    main.ComPort1.PortName = "changed elsewhere";
    main.Form_Config->reject(); // Esc or the close button: the same as Отмена

    EXPECT_EQ(c.Port->currentText(), "COM1");
    EXPECT_FALSE(c.ReadConfig->isChecked());
    // Without a stored count, Cancel restores the default of 16 rather than the value before the
    // edit.
    EXPECT_EQ(c.Count->value(), 16);
    EXPECT_EQ(main.ComPort1.PortName, "COM1");
    EXPECT_FALSE(c.Apply->isEnabled());
    // Cancel writes nothing, so a key that was never stored stays absent.
    EXPECT_FALSE(UserSettings()->contains("ReadConfig"));
}

TEST_F(SettingsDialogTest, MeasurementCountIsBroughtIntoItsRange) {
    const struct {
        QVariant Stored;
        int Shown;
    } cases[] = {{500, 100}, {3, 16}, {40, 40}, {QVariant(), 16}, {"junk", 16}};
    for (const auto& row : cases) {
        // An invalid QVariant marks the row where the key must be absent, so it is removed instead
        // of stored.
        if (row.Stored.isValid()) {
            UserSettings()->setValue("amount_measure", row.Stored);
        } else {
            UserSettings()->remove("amount_measure");
        }
        auto program = StartProgram();
        ConfigControls c(*program->Main().Form_Config);
        EXPECT_EQ(c.Count->value(), row.Shown) << row.Stored.toString().toStdString();
        EXPECT_EQ(program->Main().Settings.AmountMeasure, row.Shown);
    }
}

TEST_F(SettingsDialogTest, AnEmptiedFolderStaysEmptyAtTheNextStart) {
    auto program = StartProgram();
    ConfigControls c(*program->Main().Form_Config);
    c.ArchiveFolder->clear();
    // OK stores the emptied archive folder and also the unchanged Save_path. Removing the
    // documents folder then shows whether the next start would make any folder again.
    program->Main().Form_Config->Button1Click();
    QDir(Documents()).removeRecursively();

    program = StartProgram();
    ConfigControls d(*program->Main().Form_Config);
    EXPECT_EQ(d.ArchiveFolder->text(), "");
    EXPECT_EQ(program->Main().Settings.ArchiveFolder, "");
    // A stored value, even an empty one, skips the first-run steps, so no folders come back.
    EXPECT_FALSE(QDir(Product() + "/Архивы").exists()) << "no first-run steps for a stored value";
    EXPECT_FALSE(QDir(Product() + "/CNF").exists()) << "Save_path was stored too";
}

TEST_F(SettingsDialogTest, PortsThatAreGoneOrMissingSelectNothing) {
    UserSettings()->setValue("ComPort", "COM9");
    // The second argument is the list of ports the start sees. COM9 is stored but not listed, so
    // nothing is selected, while PortsPresent stays true because the list is not empty.
    auto program = StartProgram({}, {"COM1", "COM3"});
    ConfigControls c(*program->Main().Form_Config);
    EXPECT_EQ(c.Port->currentIndex(), -1);
    EXPECT_EQ(program->Main().ComPort1.PortName, "");
    EXPECT_TRUE(program->Main().Settings.PortsPresent);

    const auto noPorts = [&program] {
        return program->Main().Form_Config->findChild<QLabel*>("Label_NoPorts");
    };
    EXPECT_TRUE(noPorts()->isHidden());

    // A fresh install on a machine without serial ports tells what can be
    // typed instead.
    program = StartProgram({}, {});
    EXPECT_EQ(program->Main().ComPort1.PortName, "");
    EXPECT_FALSE(program->Main().Settings.PortsPresent);
    EXPECT_FALSE(noPorts()->isHidden());
    EXPECT_TRUE(noPorts()->text().contains("tcp://")) << noPorts()->text().toStdString();
    const ConfigControls fresh(*program->Main().Form_Config);
    EXPECT_EQ(fresh.Port->lineEdit()->placeholderText(), "tcp://адрес:порт");
}

TEST_F(SettingsDialogTest, PortListIsReadAgainWhenItDropsDown) {
    UserSettings()->setValue("ComPort", "COM3");
    QStringList present{"COM1", "COM3"};
    ProgramWindows::Options options;
    options.Driver = std::make_unique<testing::FakeControllerDriver>();
    // The lambda captures the list by reference, so every later assignment to present changes what
    // the next listing returns, and a list holding "broken" makes the listing throw.
    options.Config.ListPorts = [&present] {
        if (present.contains("broken")) {
            throw std::runtime_error("port service failed");
        }
        return present;
    };
    ProgramWindows program(std::move(options));
    ConfigControls c(*program.Main().Form_Config);

    present = {"COM2", "COM3", "COM4"};
    // Opening the drop-down lists the ports again. The stored COM3 stays selected, and the refresh
    // does not count as a user change, so Apply stays disabled.
    program.Main().Form_Config->ComComboBox1DropDown();
    EXPECT_EQ(c.Port->count(), 3);
    EXPECT_EQ(c.Port->currentText(), "COM3");
    EXPECT_FALSE(c.Apply->isEnabled());

    present = {"broken"};
    // A listing that throws leaves an empty list and PortsPresent false, with no message shown to
    // the user.
    program.Main().Form_Config->ComComboBox1DropDown();
    EXPECT_EQ(c.Port->count(), 0);
    EXPECT_FALSE(program.Main().Settings.PortsPresent);
    EXPECT_TRUE(Prompt.History.empty());
}

TEST_F(SettingsDialogTest, PreferredPortIsSelectedWhateverIsStored) {
    UserSettings()->setValue("ComPort", "COM1");
    ProgramWindows::Options options;
    options.Driver = std::make_unique<testing::FakeControllerDriver>();
    options.Config.ListPorts = [] { return QStringList{"/dev/pts/7", "COM1"}; };
    // The preferred port wins over the stored COM1 when the listing offers it.
    options.Config.PreferredPort = "/dev/pts/7";
    ProgramWindows program(std::move(options));
    EXPECT_EQ(program.Main().ComPort1.PortName, "/dev/pts/7");
}

TEST_F(SettingsDialogTest, BrowseStartsAtTheFieldAndTakesTheChosenFolder) {
    auto program = StartProgram();
    ConfigControls c(*program->Main().Form_Config);
    const QString before = c.ConfigFolder->text();

    // The answers are used in order: the first browse is cancelled (nullopt) and leaves the field
    // and Apply as they were, and the second one takes the chosen folder.
    Prompt.FolderAnswers = {std::nullopt, QString("/chosen")};
    program->Main().Form_Config->BrowseConfigFolder();
    EXPECT_EQ(c.ConfigFolder->text(), before);
    EXPECT_FALSE(c.Apply->isEnabled());
    program->Main().Form_Config->BrowseConfigFolder();
    EXPECT_EQ(c.ConfigFolder->text(), "/chosen");
    EXPECT_TRUE(c.Apply->isEnabled());

    ASSERT_EQ(Prompt.History.size(), 2u);
    // The folder chooser opens at the field's current text and is owned by the dialog.
    EXPECT_EQ(Prompt.History[0].Folder.StartFolder, before);
    EXPECT_EQ(Prompt.History[0].Folder.Owner, program->Main().Form_Config);
}

TEST_F(SettingsDialogTest, TypedPortNamesAreTakenAndListedAgainWhilePresent) {
    // A pseudo-terminal as kt41-sim makes one: a device the port service
    // does not list.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string pty = ::ptsname(master);
    const struct {
        std::string Typed;
        bool ListedAfterRestart;
    } cases[] = {{"tcp://10.0.0.5:502", true}, {pty, true}, {"/dev/kt41-adapter-gone", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Typed);
        // The stored values are cleared for each row, so only that row's typed port is stored
        // before the restart.
        UserSettings()->clear();
        auto program = StartProgram({}, {});
        TForm_Main& main = program->Main();
        ConfigControls c(*main.Form_Config);
        ASSERT_FALSE(main.Settings.PortsPresent);

        const QString typed = QString::fromStdString(row.Typed);
        c.Port->setEditText(typed);
        // Typing a port name enables Apply even though the list is empty. Apply then adds the name
        // to the list, selects it and opens it.
        EXPECT_TRUE(c.Apply->isEnabled()) << "typing is a change of the port list";
        c.Apply->click();
        EXPECT_EQ(main.ComPort1.PortName, row.Typed);
        EXPECT_TRUE(main.Settings.PortsPresent);
        EXPECT_EQ(c.Port->findText(typed), c.Port->currentIndex());
        EXPECT_EQ(UserSettings()->value("ComPort").toString(), typed);

        program = StartProgram({}, {});
        ConfigControls again(*program->Main().Form_Config);
        EXPECT_EQ(again.Port->findText(typed) >= 0, row.ListedAfterRestart);
        EXPECT_EQ(program->Main().Settings.PortsPresent, row.ListedAfterRestart);
        EXPECT_EQ(program->Main().ComPort1.PortName, row.ListedAfterRestart ? row.Typed : "");
    }
    ::close(master);
}

TEST_F(SettingsDialogTest, LineSpeedAndBackupAreStoredAndTheSpeedGoesWithThePort) {
    {
        auto program = StartProgram();
        TForm_Main& main = program->Main();
        auto* speed = main.Form_Config->findChild<QComboBox*>("ComboBox_Speed");
        auto* backup = main.Form_Config->findChild<QCheckBox*>("CheckBox_Backup");
        ASSERT_NE(speed, nullptr);
        ASSERT_NE(backup, nullptr);
        // The speed defaults to 9600 and the backup box to checked, and both match what the
        // program uses at start.
        EXPECT_EQ(speed->currentText(), "9600");
        EXPECT_EQ(backup->text(), "Сохранять копию настройки прибора перед записью");
        EXPECT_TRUE(backup->isChecked());
        EXPECT_TRUE(main.Settings.BackupBeforeWrite);
        EXPECT_EQ(main.ComPort1.BaudRate, 9600u);

        speed->setCurrentText("19200");
        backup->setChecked(false);
        EXPECT_TRUE(main.Form_Config->findChild<QPushButton*>("Button3")->isEnabled());
        // Apply gives the open port the new speed at once, and the speed is stored as a number.
        main.Form_Config->Button3Click();
        EXPECT_EQ(main.ComPort1.BaudRate, 19200u);
        EXPECT_FALSE(main.Settings.BackupBeforeWrite);
        EXPECT_EQ(UserSettings()->value("BaudRate").toInt(), 19200);
        EXPECT_EQ(UserSettings()->value("BackupBeforeWrite").toInt(), 0);
    }
    // The next start opens the line at the stored speed.
    auto program = StartProgram();
    // The next start opens the port at the stored speed rather than the default.
    EXPECT_EQ(program->Main().ComPort1.BaudRate, 19200u);
    EXPECT_FALSE(program->Main().Settings.BackupBeforeWrite);
}

// Storing archive reads is on by default, kept as the other values are, and
// the dialog names the history file of the user (below XDG_DATA_HOME).
TEST_F(SettingsDialogTest, StoringArchiveReadsIsOnByDefaultAndKept) {
    {
        auto program = StartProgram();
        TForm_Main& main = program->Main();
        auto* store = main.Form_Config->findChild<QCheckBox*>("CheckBox_StoreArchive");
        auto* path = main.Form_Config->findChild<QLineEdit*>("Edit_StorePath");
        ASSERT_NE(store, nullptr);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(store->text(), "Сохранять прочитанный архив в журнал");
        EXPECT_TRUE(store->isChecked());
        EXPECT_TRUE(main.Settings.StoreArchive);
        // The history file is shown read-only, as a native path below the home folder's
        // .local/share.
        EXPECT_EQ(path->text(), Native(Home() + "/.local/share/kt41-config/archive.sqlite"));
        EXPECT_TRUE(path->isReadOnly());
        // The default is on but not stored, like the other defaults.
        EXPECT_FALSE(UserSettings()->contains("StoreArchive"));

        store->setChecked(false);
        EXPECT_TRUE(main.Form_Config->findChild<QPushButton*>("Button3")->isEnabled());
        // OK turns storing off at once and stores 0, and the next start shows the box unchecked.
        main.Form_Config->Button1Click();
        EXPECT_FALSE(main.Settings.StoreArchive);
        EXPECT_EQ(UserSettings()->value("StoreArchive").toInt(), 0);
    }
    auto program = StartProgram();
    EXPECT_FALSE(program->Main().Settings.StoreArchive);
    EXPECT_FALSE(
        program->Main().Form_Config->findChild<QCheckBox*>("CheckBox_StoreArchive")->isChecked());
}

} // namespace
} // namespace kt41::app
