#pragma once

#include "SerialPorts.h"
#include "gui/RunTimeSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kt41::driver {
class ComPort;
}

namespace kt41::app {

class PortComboBox;

// The settings dialog "Настройка": the eight stored values and the program's
// own (line speed, backup before a write, storing archive reads), the run-time
// settings derived from them and the first-run folders. Created hidden at
// start-up; FormCreate loads the stored values, so the port name and the
// run-time settings are in force before the main window is shown.
class TForm_Config : public QDialog {
    Q_OBJECT
public:
    struct Options {
        PortLister ListPorts = SerialPortNames;
        // Selected at every load when present in the list, whatever is stored
        // (the simulated controller of --demo).
        QString PreferredPort;
    };

    TForm_Config(driver::ComPort& port, gui::RunTimeSettings& settings, Options options,
                 QWidget* parent = nullptr);

    void FormCreate();

    // Handlers of the controls.
    void ComComboBox1DropDown();
    void ComComboBox1Change();
    void Button1Click(); // OK
    void Button2Click(); // Отмена
    void Button3Click(); // Применить
    void BrowseConfigFolder();
    void BrowseArchiveFolder();

    // Reads the stored values into the controls, the run-time settings and the
    // port object's name, running the first-run steps for absent folders.
    void Load();

    void reject() override; // Esc and the close button act as Отмена

    // The controller now talks at `baud` (a configuration write changed its
    // line speed): the speed is kept and shown as if chosen here.
    void KeepLineSpeed(std::uint32_t baud);

private:
    void BuildControls();
    // The serial ports present, and `typed` (the stored or the current name)
    // when it names a Modbus TCP gateway or a device present that the system
    // does not list.
    void FillPortList(const QString& typed);
    // Adds name to the port list unless it is empty or listed already.
    void KeepInList(const QString& name);
    void Store();
    void ApplyToPort();
    // "Проверить": connects to the company history and says what it found.
    void TryCompanyHistory();
    static void PrepareArchiveFolders();
    static void PrepareConfigFolders();

    driver::ComPort& port_;
    gui::RunTimeSettings& settings_;
    Options options_;

    PortComboBox* ComComboBox1 = nullptr;
    // Under the port list while it is empty: how to type a gateway.
    QLabel* Label_NoPorts = nullptr;
    QComboBox* ComboBox_DTR = nullptr;
    QComboBox* ComboBox_RTS = nullptr;
    QSpinBox* SpinEdit_AmountMeasure = nullptr;
    QLineEdit* Edit_SavePath = nullptr;
    QLineEdit* Edit_SavePathArx = nullptr;
    QPushButton* Button_BrowseSavePath = nullptr;
    QPushButton* Button_BrowseSavePathArx = nullptr;
    QCheckBox* CheckBox_ZeroNumID = nullptr;
    QCheckBox* CheckBox_ReadConfig = nullptr;
    QComboBox* ComboBox_Speed = nullptr; // the line speed, "9600" or "19200"
    QCheckBox* CheckBox_Backup = nullptr;
    QCheckBox* CheckBox_StoreArchive = nullptr;
    // Where the archive history is kept (read only).
    QLineEdit* Edit_StorePath = nullptr;
    // "Общий журнал": the company history's URI, the button that tries it,
    // and what the try found.
    QLineEdit* Edit_CompanyHistory = nullptr;
    QPushButton* Button_TryCompanyHistory = nullptr;
    QLabel* Label_CompanyHistory = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};

} // namespace kt41::app
