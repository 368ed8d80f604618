/*
 * Builds the settings dialog's controls, loads the stored user settings into them, into the shared
 * run-time settings and into the port object, and writes them back. Load fills every control under
 * signal blockers, so loading enables neither OK nor Применить; any later edit reaches
 * ComComboBox1Change, which enables both. Применить applies the port name, line modes and speed to
 * the port object, updates the run-time folders and stores. OK stores and closes. Отмена, Esc and
 * the close button hide the dialog and reload the stored values, undoing edits not stored. The
 * port list is rebuilt from the lister each time it drops down, keeping a typed gateway or present
 * device.
 */
#include "TForm_Config.h"

#include "Folders.h"
#include "PortComboBox.h"
#include "catalogue/ChoiceLists.h"
#include "driver/ComPort.h"
#include "files/Utf8Path.h"
#include "gui/BlockingOperation.h"
#include "gui/DialogFrame.h"
#include "gui/Labelled.h"
#include "gui/Prompt.h"
#include "gui/RegistryTree.h"
#include "gui/Settings.h"
#include "service/HistoryStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kt41::app {

namespace {

// Shown both as the port field's placeholder and inside the no-ports hint, so the two always show
// the same form.
const QString kGatewayPattern = "tcp://адрес:порт";

// The spin box's range: QSpinBox clamps a stored value outside it on setValue, and 100 still fits
// the uint8_t that AmountMeasure takes.
constexpr int kMinMeasures = 16;
constexpr int kMaxMeasures = 100;
// The DTR and RTS entries' texts are also their stored values: Store saves the text and
// ApplyToPort compares it with kYes, so renaming either changes what stored settings mean.
const QString kNo = "Нет";
const QString kYes = "Да";

// Sets the object name and hands the widget back, so each control is created and named in one
// expression.
template <class W>
W* Named(W* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// Entry 0 is Нет, which SelectLineMode relies on as its fallback.
QComboBox* LineModeList(const QString& name) {
    auto* box = Named(new QComboBox, name);
    box->addItems({kNo, kYes});
    return box;
}

// An absent value counts as Нет; a stored text matching neither entry also falls back to index 0,
// which is Нет as well.
void SelectLineMode(QComboBox* box, const QVariant& stored) {
    const int index = box->findText(stored.isValid() ? stored.toString() : kNo);
    box->setCurrentIndex(index >= 0 ? index : 0);
}

} // namespace

// Only builds the controls; nothing is read from the stored settings, and neither the port object
// nor the run-time settings change, until FormCreate runs Load.
TForm_Config::TForm_Config(driver::ComPort& port, gui::RunTimeSettings& settings, Options options,
                           QWidget* parent)
    : QDialog(parent), port_(port), settings_(settings), options_(std::move(options)) {
    setObjectName("Form_Config");
    setWindowTitle("Настройка");
    gui::SetFixedDialogFrame(*this);
    setModal(true);
    BuildControls();
}

void TForm_Config::BuildControls() {
    ComComboBox1 = Named(new PortComboBox, "ComComboBox1");
    ComComboBox1->setMinimumWidth(160);
    // Besides the serial ports present, a Modbus TCP gateway can be typed in
    // as tcp://host:port.
    ComComboBox1->setEditable(true);
    // Pressing Enter never turns typed text into an entry; typed names join the list only through
    // KeepInList, from FillPortList or ApplyToPort.
    ComComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComComboBox1->setToolTip("Последовательный порт, или шлюз Modbus TCP: tcp://адрес:порт");
    ComComboBox1->lineEdit()->setPlaceholderText(kGatewayPattern);
    // Shown while the machine lists no serial port: what may be typed instead.
    Label_NoPorts = Named(new QLabel("Последовательных портов не найдено. Шлюз Modbus TCP можно "
                                     "ввести в поле «СOM порт»: " +
                                     kGatewayPattern + ", например tcp://192.168.0.50:502"),
                          "Label_NoPorts");
    Label_NoPorts->setWordWrap(true);
    // FillPortList shows it when the refilled list is empty.
    Label_NoPorts->hide();
    ComboBox_DTR = LineModeList("ComboBox_DTR");
    ComboBox_RTS = LineModeList("ComboBox_RTS");
    SpinEdit_AmountMeasure = Named(new QSpinBox, "SpinEdit_AmountMeasure");
    SpinEdit_AmountMeasure->setRange(kMinMeasures, kMaxMeasures);
    SpinEdit_AmountMeasure->setToolTip("Количество измерений (16..100)");
    Edit_SavePath = Named(new QLineEdit, "Edit_SavePath");
    Edit_SavePathArx = Named(new QLineEdit, "Edit_SavePathArx");
    for (QLineEdit* edit : {Edit_SavePath, Edit_SavePathArx}) {
        edit->setMinimumWidth(460);
        // The start of a long path is the telling part: show it, and all of it on hover.
        connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
            edit->setToolTip(text);
            // While the field has focus the cursor is left where it is, so typing is not
            // disturbed.
            if (!edit->hasFocus()) {
                edit->setCursorPosition(0);
            }
        });
    }
    Button_BrowseSavePath = Named(new QPushButton("..."), "Button_BrowseSavePath");
    Button_BrowseSavePathArx = Named(new QPushButton("..."), "Button_BrowseSavePathArx");
    for (QPushButton* browse : {Button_BrowseSavePath, Button_BrowseSavePathArx}) {
        browse->setFixedWidth(32);
        // Keeps Enter pressing OK, the default button, even after a browse button has had focus.
        browse->setAutoDefault(false);
        browse->setToolTip("Выбрать каталог");
        browse->setAccessibleName("Выбрать каталог");
    }
    CheckBox_ZeroNumID = Named(new QCheckBox("Соединяться по 253 адресу"), "CheckBox_ZeroNumID");
    CheckBox_ReadConfig = Named(new QCheckBox("Выполнять чтение настройки\n"
                                              "прибора  KT-41  при  проверке\n"
                                              "соединения с прибором"),
                                "CheckBox_ReadConfig");
    ComboBox_Speed = Named(new QComboBox, "ComboBox_Speed");
    // Each entry's text is a speed in bit/s: Load and ApplyToPort turn it into a number with
    // toUInt, and Store saves it as an int.
    for (const std::string_view speed : catalogue::kSpeedList) {
        ComboBox_Speed->addItem(QString::fromUtf8(speed.data(), qsizetype(speed.size())));
    }
    ComboBox_Speed->setToolTip("Скорость линии, на которой программа соединяется с прибором");
    CheckBox_Backup =
        Named(new QCheckBox("Сохранять копию настройки прибора перед записью"), "CheckBox_Backup");
    CheckBox_Backup->setToolTip("Перед записью настройка прибора читается и сохраняется\n"
                                "в папке «Резервные копии» каталога настроек");
    CheckBox_StoreArchive =
        Named(new QCheckBox("Сохранять прочитанный архив в журнал"), "CheckBox_StoreArchive");
    CheckBox_StoreArchive->setToolTip(
        "Каждое чтение архива, а также каждая прочитанная и записанная настройка\n"
        "сохраняются в журнале, который страница «Архив» показывает в режиме «История»");
    // The history file is the same for every program of the user; the
    // dialog shows where it is, so that it can be copied or queried.
    Edit_StorePath = Named(new QLineEdit, "Edit_StorePath");
    Edit_StorePath->setReadOnly(true);
    Edit_StorePath->setMinimumWidth(460);
    Edit_CompanyHistory = Named(new QLineEdit, "Edit_CompanyHistory");
    Edit_CompanyHistory->setPlaceholderText("postgresql://пользователь@сервер:порт/база");
    Edit_CompanyHistory->setToolTip(
        "Общий журнал архивов на сервере PostgreSQL: страница «Архив» отправляет\n"
        "в него свой журнал и получает из него часы других компьютеров.\n"
        "Пароль в адрес не пишется: его берут из файла ~/.pgpass");
    Button_TryCompanyHistory = Named(new QPushButton("Проверить"), "Button_TryCompanyHistory");
    Button_TryCompanyHistory->setAutoDefault(false);
    Button_TryCompanyHistory->setToolTip("Соединиться с общим журналом и сказать, что найдено");
    Label_CompanyHistory = Named(new QLabel, "Label_CompanyHistory");
    Label_CompanyHistory->setWordWrap(true);
    Label_CompanyHistory->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden until the check is tried, and hidden again on each edit of the URI and on each Load.
    Label_CompanyHistory->hide();
    Button1 = Named(new QPushButton("OK"), "Button1");
    Button2 = Named(new QPushButton("Отмена"), "Button2");
    Button3 = Named(new QPushButton("Применить"), "Button3");
    Button1->setDefault(true);
    Button2->setAutoDefault(false);
    Button3->setAutoDefault(false);

    auto* lines = new QGridLayout;
    lines->addWidget(gui::Labelled(new QLabel("СOM порт"), ComComboBox1), 0, 0);
    lines->addWidget(ComComboBox1, 0, 1, 1, 3);
    // The labels are the signals' names; a screen reader says what they are.
    lines->addWidget(gui::Labelled(new QLabel("DTR"), ComboBox_DTR, "Сигнал DTR"), 1, 0);
    lines->addWidget(ComboBox_DTR, 1, 1);
    auto* rtsLabel = gui::Labelled(new QLabel("RTS"), ComboBox_RTS, "Сигнал RTS");
    rtsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lines->addWidget(rtsLabel, 1, 2);
    lines->addWidget(ComboBox_RTS, 1, 3);
    lines->addWidget(
        gui::Labelled(new QLabel("Количество измерений при\nкалибровке T, °C и P, МПа"),
                      SpinEdit_AmountMeasure),
        2, 0);
    lines->addWidget(SpinEdit_AmountMeasure, 2, 1);
    lines->addWidget(gui::Labelled(new QLabel("Скорость, бит/с"), ComboBox_Speed), 3, 0);
    lines->addWidget(ComboBox_Speed, 3, 1);
    lines->addWidget(Label_NoPorts, 4, 0, 1, 5);
    // Column 4 takes any spare width; only the no-ports hint spans it, so the port, line and speed
    // controls keep their natural widths.
    lines->setColumnStretch(4, 1);

    auto folderRow = [](QLineEdit* edit, QPushButton* browse) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(edit, 1);
        row->addWidget(browse);
        return row;
    };

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto* layout = new QVBoxLayout(this);
    // The dialog's size follows the layout, so showing the no-ports hint or the check result grows
    // it and hiding them shrinks it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(lines);
    layout->addSpacing(6);
    layout->addWidget(
        gui::Labelled(new QLabel("Каталог для сохранения настроек: "), Edit_SavePath));
    layout->addLayout(folderRow(Edit_SavePath, Button_BrowseSavePath));
    layout->addWidget(
        gui::Labelled(new QLabel("Каталог для сохранения архивов: "), Edit_SavePathArx));
    layout->addLayout(folderRow(Edit_SavePathArx, Button_BrowseSavePathArx));
    layout->addSpacing(6);
    layout->addWidget(CheckBox_ZeroNumID);
    layout->addWidget(CheckBox_ReadConfig);
    layout->addWidget(CheckBox_Backup);
    layout->addWidget(CheckBox_StoreArchive);
    layout->addWidget(gui::Labelled(new QLabel("Файл журнала архивов: "), Edit_StorePath));
    layout->addWidget(Edit_StorePath);
    layout->addWidget(gui::Labelled(new QLabel("Общий журнал: "), Edit_CompanyHistory));
    auto* companyRow = new QHBoxLayout;
    companyRow->setSpacing(4);
    companyRow->addWidget(Edit_CompanyHistory, 1);
    companyRow->addWidget(Button_TryCompanyHistory);
    layout->addLayout(companyRow);
    layout->addWidget(Label_CompanyHistory);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    // The list is rebuilt each time it opens, so ports plugged in or pulled out since the last
    // look show up.
    connect(ComComboBox1, &PortComboBox::DropDown, this, &TForm_Config::ComComboBox1DropDown);
    for (QComboBox* box :
         {static_cast<QComboBox*>(ComComboBox1), ComboBox_DTR, ComboBox_RTS, ComboBox_Speed}) {
        connect(box, &QComboBox::currentIndexChanged, this, &TForm_Config::ComComboBox1Change);
    }
    // With NoInsert a typed name does not change the index, so text changes are watched as well.
    connect(ComComboBox1, &QComboBox::editTextChanged, this, &TForm_Config::ComComboBox1Change);
    connect(SpinEdit_AmountMeasure, &QSpinBox::valueChanged, this,
            &TForm_Config::ComComboBox1Change);
    for (QCheckBox* box :
         {CheckBox_ZeroNumID, CheckBox_ReadConfig, CheckBox_Backup, CheckBox_StoreArchive}) {
        connect(box, &QCheckBox::toggled, this, &TForm_Config::ComComboBox1Change);
    }
    // textEdited fires only on user edits, not on Load's setText, so this field needs no blocker
    // there; a stale check result is hidden on each edit.
    connect(Edit_CompanyHistory, &QLineEdit::textEdited, this, [this] {
        Label_CompanyHistory->hide();
        ComComboBox1Change();
    });
    connect(Button_TryCompanyHistory, &QPushButton::clicked, this,
            &TForm_Config::TryCompanyHistory);
    connect(Button_BrowseSavePath, &QPushButton::clicked, this, &TForm_Config::BrowseConfigFolder);
    connect(Button_BrowseSavePathArx, &QPushButton::clicked, this,
            &TForm_Config::BrowseArchiveFolder);
    connect(Button1, &QPushButton::clicked, this, &TForm_Config::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm_Config::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm_Config::Button3Click);
}

void TForm_Config::FormCreate() {
    Load();
}

void TForm_Config::FillPortList(const QString& typed) {
    QStringList ports;
    try {
        // Without a lister the list holds only a kept typed name, if any.
        ports = options_.ListPorts ? options_.ListPorts() : QStringList{};
    } catch (...) {
        ports.clear(); // a failing port service leaves the list empty
    }
    // Both callers hold a QSignalBlocker on the list, so clearing and refilling it here does not
    // enable OK or Применить.
    ComComboBox1->clear();
    ComComboBox1->addItems(ports);
    if (IsGatewayPortName(typed) || IsPresentDevicePath(typed)) {
        KeepInList(typed);
    }
    settings_.PortsPresent = ComComboBox1->count() > 0;
    Label_NoPorts->setVisible(ComComboBox1->count() == 0);
}

void TForm_Config::KeepInList(const QString& name) {
    // findText matches exactly and case-sensitively by default, so a name differing only in case
    // is added as a second entry.
    if (!name.isEmpty() && ComComboBox1->findText(name) < 0) {
        ComComboBox1->addItem(name);
    }
}

void TForm_Config::Load() {
    // Every control wired to ComComboBox1Change is blocked while it is filled, so loading leaves
    // the buttons alone; the folder fields stay unblocked so their tooltip and cursor handler
    // still runs.
    const QSignalBlocker blockPorts(ComComboBox1);
    const QSignalBlocker blockDtr(ComboBox_DTR);
    const QSignalBlocker blockRts(ComboBox_RTS);
    const QSignalBlocker blockCount(SpinEdit_AmountMeasure);
    const QSignalBlocker blockZero(CheckBox_ZeroNumID);
    const QSignalBlocker blockRead(CheckBox_ReadConfig);
    const QSignalBlocker blockSpeed(ComboBox_Speed);
    const QSignalBlocker blockBackup(CheckBox_Backup);
    const QSignalBlocker blockStore(CheckBox_StoreArchive);

    auto settings = gui::OpenUserSettings();
    // The stored name is passed so that a stored gateway or present device is in the list before
    // it is searched for.
    FillPortList(settings->value(gui::key::ComPort).toString());

    int portIndex = ComComboBox1->findText(settings->value(gui::key::ComPort).toString());
    // An absent key means no selection at all, whatever the search of the empty name returned.
    if (!settings->contains(gui::key::ComPort)) {
        portIndex = -1;
    }
    // The preferred port overrides the stored choice only when it is listed; otherwise the stored
    // choice stands.
    if (!options_.PreferredPort.isEmpty() && ComComboBox1->findText(options_.PreferredPort) >= 0) {
        portIndex = ComComboBox1->findText(options_.PreferredPort);
    }
    ComComboBox1->setCurrentIndex(portIndex);

    SelectLineMode(ComboBox_DTR, settings->value(gui::key::DTR));
    SelectLineMode(ComboBox_RTS, settings->value(gui::key::RTS));

    // Only an absent key creates and seeds the default folders; a stored path is taken as it is,
    // existing or not.
    if (settings->contains(gui::key::Savepath_Arx)) {
        Edit_SavePathArx->setText(settings->value(gui::key::Savepath_Arx).toString());
    } else {
        Edit_SavePathArx->setText(DefaultArchiveFolder());
        PrepareArchiveFolders();
    }
    settings_.ArchiveFolder = Edit_SavePathArx->text();

    if (settings->contains(gui::key::Save_path)) {
        Edit_SavePath->setText(settings->value(gui::key::Save_path).toString());
    } else {
        Edit_SavePath->setText(DefaultConfigFolder());
        PrepareConfigFolders();
    }
    settings_.ConfigFolder = Edit_SavePath->text();

    // Stored as 0 or 1; an absent key means off here, while the backup and archive flags below
    // default to on.
    settings_.ReadConfig = settings->value(gui::key::ReadConfig, 0).toInt() != 0;
    settings_.ZeroNumID = settings->value(gui::key::ZeroNumID, 0).toInt() != 0;
    CheckBox_ReadConfig->setChecked(settings_.ReadConfig);
    CheckBox_ZeroNumID->setChecked(settings_.ZeroNumID);

    SpinEdit_AmountMeasure->setValue(
        settings->value(gui::key::amount_measure, kMinMeasures).toInt());
    // Read back from the spin box, so the value is already clamped to 16..100.
    settings_.AmountMeasure = std::uint8_t(SpinEdit_AmountMeasure->value());

    settings_.BackupBeforeWrite = settings->value(gui::key::BackupBeforeWrite, 1).toInt() != 0;
    CheckBox_Backup->setChecked(settings_.BackupBeforeWrite);
    settings_.StoreArchive = settings->value(gui::key::StoreArchive, 1).toInt() != 0;
    CheckBox_StoreArchive->setChecked(settings_.StoreArchive);
    // The path shown is that of an empty HistoryLocation, the default one.
    Edit_StorePath->setText(
        QDir::toNativeSeparators(QString::fromStdString(service::LocationText({}))));
    Edit_StorePath->setToolTip(Edit_StorePath->text()); // all of a long path
    Edit_StorePath->setCursorPosition(0);
    settings_.CompanyHistory = settings->value(gui::key::CompanyHistory).toString();
    Edit_CompanyHistory->setText(settings_.CompanyHistory);
    Label_CompanyHistory->hide();
    // The speed is stored as an int, whose text matches an entry such as "9600"; an absent or
    // unknown value falls back to the first entry.
    const int speed = ComboBox_Speed->findText(settings->value(gui::key::BaudRate).toString());
    ComboBox_Speed->setCurrentIndex(speed >= 0 ? speed : 0);

    // Of the port's values Load sets only the name and the speed; DTR and RTS reach the port
    // object through ApplyToPort.
    port_.PortName = portIndex >= 0 ? ComComboBox1->currentText().toStdString() : std::string();
    // The speed is kept with the port: in force from the start, as its name.
    port_.BaudRate = ComboBox_Speed->currentText().toUInt();
    // Nothing differs from the stored values yet, so Применить starts disabled.
    Button3->setEnabled(false);
}

// Runs only from Load, when no archive folder is stored: creates the default archive and template
// folders, then copies the delivered template in.
void TForm_Config::PrepareArchiveFolders() {
    EnsureFolder(DefaultArchiveFolder());
    const QString templates = TemplateFolder();
    EnsureFolder(templates);
    CopyFileIfMissing(QDir(ProgramFolder()).filePath(kTemplateSubfolder + "/" + kDeliveredTemplate),
                      QDir(templates).filePath(kCopiedTemplate));
}

// The configuration counterpart, run only when no configuration folder is stored: creates the
// default folder and the rescue folder, then copies the rescue configuration in.
void TForm_Config::PrepareConfigFolders() {
    EnsureFolder(DefaultConfigFolder());
    const QString rescue = RescueFolder();
    EnsureFolder(rescue);
    CopyFileIfMissing(QDir(ProgramFolder()).filePath(kConfigSubfolder + "/" + kRescueConfiguration),
                      QDir(rescue).filePath(kRescueConfiguration));
}

void TForm_Config::ComComboBox1DropDown() {
    // Taken before the list is cleared, so the current or typed name survives the rebuild: if
    // "/dev/ttyUSB0" was pulled out, findText returns -1 and nothing stays selected.
    const QString selected = ComComboBox1->currentText();
    const QSignalBlocker block(ComComboBox1);
    FillPortList(selected);
    ComComboBox1->setCurrentIndex(ComComboBox1->findText(selected));
}

// Every edit lands here, including a changed folder choice, a typed URI and a line speed kept from
// KeepLineSpeed.
void TForm_Config::ComComboBox1Change() {
    Button1->setEnabled(true);
    Button3->setEnabled(true);
}

void TForm_Config::Store() {
    auto settings = gui::OpenUserSettings();
    // Saves the visible text, so a typed name not yet applied is stored as well.
    settings->setValue(gui::key::ComPort, ComComboBox1->currentText());
    settings->setValue(gui::key::DTR, ComboBox_DTR->currentText());
    settings->setValue(gui::key::RTS, ComboBox_RTS->currentText());
    settings->setValue(gui::key::Savepath_Arx, Edit_SavePathArx->text());
    settings->setValue(gui::key::Save_path, Edit_SavePath->text());
    // Besides writing QSettings, Store updates these run-time flags, but not the folders or the
    // port object.
    settings_.ReadConfig = CheckBox_ReadConfig->isChecked();
    settings_.ZeroNumID = CheckBox_ZeroNumID->isChecked();
    settings_.AmountMeasure = std::uint8_t(SpinEdit_AmountMeasure->value());
    settings->setValue(gui::key::ReadConfig, settings_.ReadConfig ? 1 : 0);
    settings->setValue(gui::key::ZeroNumID, settings_.ZeroNumID ? 1 : 0);
    settings->setValue(gui::key::amount_measure, int(settings_.AmountMeasure));
    settings_.BackupBeforeWrite = CheckBox_Backup->isChecked();
    settings->setValue(gui::key::BackupBeforeWrite, settings_.BackupBeforeWrite ? 1 : 0);
    settings_.StoreArchive = CheckBox_StoreArchive->isChecked();
    settings->setValue(gui::key::StoreArchive, settings_.StoreArchive ? 1 : 0);
    // Saved as an int; Load finds the entry again through its text.
    settings->setValue(gui::key::BaudRate, ComboBox_Speed->currentText().toInt());
    // Stored trimmed, while the field keeps its spaces until the next Load.
    settings_.CompanyHistory = Edit_CompanyHistory->text().trimmed();
    settings->setValue(gui::key::CompanyHistory, settings_.CompanyHistory);
    settings->sync();
    // sync writes the values out; a failed write is raised as a RegistryError after the run-time
    // flags above have already changed.
    if (settings->status() != QSettings::NoError) {
        throw gui::RegistryError(QString("Failed to set data for '%1'").arg(gui::key::ComPort));
    }
}

void TForm_Config::ApplyToPort() {
    const QString name = ComComboBox1->currentText();
    {
        // A name typed into the list (a gateway, or a device the system does
        // not list, such as kt41-sim's pseudo-terminal) becomes one of its
        // entries; at the next start a gateway is listed again, and a device
        // while it is present.
        const QSignalBlocker block(ComComboBox1);
        KeepInList(name);
        ComComboBox1->setCurrentIndex(ComComboBox1->findText(name));
        // Recomputed because keeping a typed name can turn an empty list into a non-empty one.
        settings_.PortsPresent = ComComboBox1->count() > 0;
    }
    // Empty when nothing is selected or typed.
    port_.PortName = name.toStdString();
    port_.Dtr = ComboBox_DTR->currentText() == kYes;
    port_.Rts = ComboBox_RTS->currentText() == kYes;
    port_.BaudRate = ComboBox_Speed->currentText().toUInt();
}

void TForm_Config::KeepLineSpeed(std::uint32_t baud) {
    // A speed missing from the list still reaches the port and the settings: for 38400 the list
    // keeps its old entry, and the next Load, finding no "38400", falls back to the first entry.
    const int index = ComboBox_Speed->findText(QString::number(baud));
    if (index >= 0) {
        // This signal is not blocked, so a changed entry enables OK and Применить as a user's
        // choice would.
        ComboBox_Speed->setCurrentIndex(index);
    }
    port_.BaudRate = baud;
    auto settings = gui::OpenUserSettings();
    settings->setValue(gui::key::BaudRate, int(baud));
    settings->sync();
}

// OK stores the values and the flags Store updates, but leaves the port object and the run-time
// folders as they were; only Применить applies those.
void TForm_Config::Button1Click() {
    Store();
    QDialog::accept();
}

void TForm_Config::Button2Click() {
    // The base reject is called directly: the override calls this method, so calling it here would
    // recurse. Load then restores the stored values in the controls, the run-time settings and the
    // port's name and speed.
    QDialog::reject();
    Load();
}

void TForm_Config::Button3Click() {
    // The port is applied before storing, so if Store throws, the port already has the new values
    // and Применить stays enabled.
    ApplyToPort();
    settings_.ArchiveFolder = Edit_SavePathArx->text();
    settings_.ConfigFolder = Edit_SavePath->text();
    Store();
    Button3->setEnabled(false);
}

void TForm_Config::TryCompanyHistory() {
    // Held for as long as the check runs.
    const gui::BlockingOperation wait;
    const service::ServerCheck check =
        service::TryServerHistory({Edit_CompanyHistory->text().trimmed().toStdString()});
    Label_CompanyHistory->setText(QString::fromStdString(check.Text));
    // Red only when the check found the history not usable; otherwise the default style.
    Label_CompanyHistory->setStyleSheet(check.Usable ? QString() : "color: #b00000");
    Label_CompanyHistory->show();
}

void TForm_Config::reject() {
    // Esc and the close button run the same reload as Отмена.
    Button2Click();
}

namespace {

void Browse(QWidget* owner, QLineEdit* field) {
    gui::FolderRequest request;
    request.Caption = "Выбор каталога";
    // The chooser starts at the folder in the field; when it is cancelled, the field is left
    // unchanged.
    request.StartFolder = field->text();
    request.Owner = owner;
    if (auto folder = gui::CurrentPrompt().ChooseFolder(request)) {
        field->setText(*folder);
    }
}

} // namespace

void TForm_Config::BrowseConfigFolder() {
    const QString before = Edit_SavePath->text();
    Browse(this, Edit_SavePath);
    // Choosing the folder already shown enables nothing.
    if (Edit_SavePath->text() != before) {
        ComComboBox1Change();
    }
}

void TForm_Config::BrowseArchiveFolder() {
    const QString before = Edit_SavePathArx->text();
    Browse(this, Edit_SavePathArx);
    if (Edit_SavePathArx->text() != before) {
        ComComboBox1Change();
    }
}

} // namespace kt41::app
