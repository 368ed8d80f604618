/*
 * Serves both weekly calendars, pump on/off and temperature lowering, which differ only in their
 * CalendarKind: window name, caption, slot headings, column widths, client size, and the model's
 * get and set members. The grid has a read-only day column and four hour slots for seven days,
 * each slot picked from a list of two-digit hours with "Выкл." last. The working copy Calendar is
 * loaded from and stored into the model through those member pointers, with the contour chosen by
 * WorkingCopyDialog. Picking an hour keeps the day's four slots in non-decreasing order. The
 * window is refitted at each showing, and its placement is saved on close.
 */
#include "TForm_Calendar.h"

#include "device/TKT41.h"
#include "gui/ColumnWidths.h"
#include "gui/DialogFrame.h"
#include "gui/RegistryTree.h"
#include "gui/WindowPlacement.h"

#include <QVBoxLayout>

namespace kt41::dialogs {

namespace {

const QString kSection = "Table_Calendar";
constexpr int kHeadingHeight = 60;
constexpr int kDays = 7;
constexpr int kSlots = 4;
const QStringList kDayTitles = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};

// The five widths are the day column followed by the four slot columns.
const CalendarKind kPumpCalendar{
    "Form_Calendar_Pump",
    "Недельный график Вкл.\\Выкл. насосов",
    {"1-я точка  «Вкл.», час", "1-я точка  «Выкл.», час", "2-я точка  «Вкл.», час",
     "2-я точка  «Выкл.», час"},
    {70, 169, 179, 169, 179},
    QSize(418, 280),
    &device::TKT41::GetPumpCalendar,
    &device::TKT41::SetPumpCalendar,
};

const CalendarKind kTlowCalendar{
    "Form_Calendar_Tlow",
    "Недельный график понижения температуры",
    {"1-я точка  t_норм., час", "1-я точка   t_пон.,  час", "2-я точка  t_норм., час",
     "2-я точка   tпон.,  час"},
    {70, 175, 173, 175, 165},
    QSize(428, 278),
    &device::TKT41::GetTlowCalendar,
    &device::TKT41::SetTlowCalendar,
};

// A list index equals the stored value: entries 0 to kOff-1 are hours padded to two digits (7
// gives "07"), and index kOff is "Выкл.".
QStringList MakeHourList() {
    QStringList list;
    for (int hour = 0; hour < TForm_Calendar::kOff; ++hour) {
        list << QString("%1").arg(hour, 2, 10, QChar('0'));
    }
    list << "Выкл.";
    return list;
}

} // namespace

TForm_Calendar::TForm_Calendar(const CalendarKind& kind, device::TKT41& model, QWidget* parent)
    : WorkingCopyDialog(model, kind.WindowName, kind.Caption, parent), HourList(MakeHourList()),
      kind_(kind) {
    // Of fixed size, unlike the other contour dialogs: no minimize button.
    gui::SetFixedDialogFrame(*this);

    AdvColumnGrid_Calendar = new gui::ParamGrid;
    AdvColumnGrid_Calendar->setObjectName("AdvColumnGrid_Calendar");
    AdvColumnGrid_Calendar->setAccessibleName(windowTitle());
    QStringList headings{"День недели"};
    for (const char* heading : kind.SlotHeadings) {
        headings << QString::fromUtf8(heading);
    }
    AdvColumnGrid_Calendar->SetHeadings(headings);
    AdvColumnGrid_Calendar->SetHeadingHeight(kHeadingHeight);
    AdvColumnGrid_Calendar->SetHeadingWordWrap(true);
    AdvColumnGrid_Calendar->SetColumnReadOnly(0, true);
    // The bound includes kSlots, so the day column 0 and all four slot columns are centred and
    // given the kind's widths.
    for (int column = 0; column <= kSlots; ++column) {
        AdvColumnGrid_Calendar->SetColumnAlignment(column, Qt::AlignHCenter);
        AdvColumnGrid_Calendar->setColumnWidth(column, kind.ColumnWidths[column]);
    }
    // Day rows are addressed 1 to kDays throughout, and row day matches Calendar.Day[day - 1].
    AdvColumnGrid_Calendar->SetParamRowCount(kDays + 1);
    AdvColumnGrid_Calendar->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvColumnGrid_Calendar->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    AdvColumnGrid_Calendar->SetEditorProvider(
        [this](int row, int column) { return AdvColumnGrid_CalendarGetEditorType(row, column); });
    AdvColumnGrid_Calendar->SetComboChange([this](int row, int column, int index) {
        AdvColumnGrid_CalendarComboChange(row, column, index);
    });
    AdvColumnGrid_Calendar->SetEditCellDone(
        [this](const gui::CellEdit& edit) { AdvColumnGrid_CalendarEditCellDone(edit); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(AdvColumnGrid_Calendar, 1);
    layout->addLayout(ButtonStrip());
    resize(kind.ClientSize);
}

void TForm_Calendar::FormCreate() {
    gui::RestoreWindowPlacement(*this, kind_.WindowName);
    gui::CopyDefaultColumnWidths(kSection);
    PrepareGrid();
}

// Blanks every slot cell, reloads the saved column widths, rewrites the day titles and refits the
// window to the grid.
void TForm_Calendar::PrepareGrid() {
    gui::ParamGrid& grid = *AdvColumnGrid_Calendar;
    for (int day = 1; day <= kDays; ++day) {
        for (int slot = 1; slot <= kSlots; ++slot) {
            grid.SetCellText(day, slot, QString());
        }
    }
    gui::LoadColumnWidths(&grid, kSection);
    for (int day = 1; day <= kDays; ++day) {
        grid.SetCellText(day, 0, kDayTitles[day - 1]);
    }
    FitToGrid();
}

// The window keeps a fixed size that shows the whole grid: the designed client
// size, widened when the columns need more room.
void TForm_Calendar::FitToGrid() {
    // The limits are lifted first because setFixedSize from an earlier showing would otherwise
    // stop ResizeToShow from changing the size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    ResizeToShow(*AdvColumnGrid_Calendar, AdvColumnGrid_Calendar->ContentFitSize());
    // Widening from the saved column widths is kept, but the window never gets smaller than the
    // kind's designed client size.
    setFixedSize(size().expandedTo(kind_.ClientSize));
}

void TForm_Calendar::FormShow() {
    // The cells are blanked before the working copy is shown, so no value from an earlier contour
    // is left behind.
    PrepareGrid();
    for (int day = 1; day <= kDays; ++day) {
        for (int slot = 1; slot <= kSlots; ++slot) {
            ShowSlot(day, slot);
        }
    }
    AdvColumnGrid_Calendar->setCurrentCell(1, 1);
}

QString TForm_Calendar::SlotText(std::uint16_t value) const {
    // Any stored value above kOff is shown as the "Выкл." entry rather than indexing past the
    // list.
    return HourList[std::min<int>(value, kOff)];
}

void TForm_Calendar::ShowSlot(int day, int slot) {
    AdvColumnGrid_Calendar->SetCellText(day, slot, SlotText(Calendar.Day[day - 1][slot - 1]));
}

gui::EditorSpec TForm_Calendar::AdvColumnGrid_CalendarGetEditorType(int row, int column) {
    gui::EditorSpec offer;
    // The day column and any cell outside the day rows and slot columns get a default EditorSpec,
    // not a choice list.
    if (row < 1 || row > kDays || column < 1 || column > kSlots) {
        return offer;
    }
    offer.Kind = catalogue::ekChoiceList;
    offer.Choices = HourList;
    // The current choice is clamped the same way SlotText clamps it, so the list opens on the
    // entry the cell shows.
    offer.CurrentChoice = std::min<int>(Calendar.Day[row - 1][column - 1], kOff);
    return offer;
}

void TForm_Calendar::AdvColumnGrid_CalendarComboChange(int row, int column, int index) {
    // A negative index, meaning no entry was picked, changes nothing.
    if (row < 1 || row > kDays || column < 1 || column > kSlots || index < 0) {
        return;
    }
    auto& day = Calendar.Day[row - 1];
    const auto value = std::uint16_t(std::min(index, kOff));
    day[column - 1] = value;
    // Later slots are not earlier than this one, earlier slots not later.
    for (int slot = column + 1; slot <= kSlots; ++slot) {
        if (day[slot - 1] < value) {
            day[slot - 1] = value;
            ShowSlot(row, slot);
        }
    }
    for (int slot = column - 1; slot >= 1; --slot) {
        if (day[slot - 1] > value) {
            day[slot - 1] = value;
            ShowSlot(row, slot);
        }
    }
}

void TForm_Calendar::AdvColumnGrid_CalendarEditCellDone(const gui::CellEdit&) {
    // The pick has been stored by the combo change; the cell shows its entry.
}

void TForm_Calendar::FormClose() {
    // Column widths are loaded at every showing but never saved.
    gui::SaveWindowPlacement(*this, kind_.WindowName);
}

void TForm_Calendar::LoadWorkingCopy(int contour) {
    // A contour without calendars leaves the working copy as it was.
    (Model.*kind_.Get)(contour, Calendar);
}

void TForm_Calendar::StoreWorkingCopy(int contour) {
    (Model.*kind_.Set)(contour, Calendar);
}

TForm_Calendar_Pump::TForm_Calendar_Pump(device::TKT41& model, QWidget* parent)
    : TForm_Calendar(kPumpCalendar, model, parent) {}

TForm_Calendar_Tlow::TForm_Calendar_Tlow(device::TKT41& model, QWidget* parent)
    : TForm_Calendar(kTlowCalendar, model, parent) {}

} // namespace kt41::dialogs
