/*
 * Shows and edits the controller's input settings in two fixed-size grids, one for resistance
 * thermometers and one for 4-20 mA inputs, inside a scroll area. The thermometer type is shown
 * above them. Row numbers equal input numbers from 1. Columns 1 to 4 map through RowOption to the
 * settings contour, function, alarm and 20 mA value. FillInputColumnMap must therefore run before
 * any editor is offered; PrepareAtStart runs it after the headings are set and before the first
 * fill. Each finished edit goes to the host's model, and the whole row is then redrawn from the
 * model, because one setting changes how others read.
 */
#include "InputsPage.h"

#include "GridLayouts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/InputRules.h"
#include "catalogue/ModelTexts.h"
#include "device/TKT41.h"
#include "gui/GridEditing.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kt41::pages {

using namespace kt41::catalogue;
using namespace kt41::gui;
using device::TInputOpt;

namespace {

// Number of columns in the thermometer grid, which has no value or unit columns.
constexpr int kThermometerColumns = 4; // name, assignment, function, alarm
constexpr int kAnalogColumns = 6;      // ... and the 20 mA value with its unit
// The value column's heading cell is merged with the unit column to its right (column 5).
constexpr int kValueColumn = 4;        // the 20 mA value of the 4-20 mA grid
constexpr int kThermometerHeadingHeight = 55;
constexpr int kAnalogHeadingHeight = 54;

// Default widths; a stored layout replaces them.
constexpr std::array<int, kAnalogColumns> kColumnWidths{52, 110, 190, 116, 96, 60};

const QString kThermometerCorner = "№\nтсп";
const QString kAnalogCorner = "№\nвхода";
const QString kValueHeading = "Значение\nсоответ-щее\n20 мА";

// Maps the grid kind to the catalogue's input kind, for looking up entries and names.
TInputKind KindOf(bool analog) {
    return analog ? TInputKind::Analog : TInputKind::Thermometer;
}

int InputCount(bool analog) {
    return analog ? kAnalogInputCount : kThermometerInputCount;
}

// Shared setup for both grids. Column 0 is fixed and holds the input names, and the other columns
// are centred.
void SetUpGrid(ParamGrid& grid, int columns, int inputs, int headingHeight) {
    grid.setColumnCount(columns);
    grid.SetHeadings(QStringList(columns, QString()));
    grid.SetFixedColumns(1);
    for (int column = 1; column < columns; ++column) {
        grid.SetColumnAlignment(column, Qt::AlignHCenter);
        grid.setColumnWidth(column, kColumnWidths[std::size_t(column)]);
    }
    grid.setColumnWidth(0, kColumnWidths[0]);
    // One row more than there are inputs, so that row n is input n for every n from 1 to the input
    // count.
    grid.SetParamRowCount(inputs + 1);
    grid.SetHeadingHeight(headingHeight);
    grid.horizontalHeader()->setStretchLastSection(false);
    // Exactly as large as its cells; in a small window the page scrolls.
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    grid.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

} // namespace

// Every widget is built inside a content widget, which the scroll area takes over at the end.
InputsPage::InputsPage(PageHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    auto* content = new QWidget;
    StaticText_ResistTermInfo = new QLabel(content);
    StaticText_ResistTermInfo->setObjectName("StaticText_ResistTermInfo");
    StaticText_ResistTermInfo->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    StaticText_ResistTermInfo->setMinimumWidth(140);

    AdvColumnGrid_Input_T = new ParamGrid(content);
    AdvColumnGrid_Input_T->setObjectName("AdvColumnGrid_Input_T");
    AdvColumnGrid_Input_T->setAccessibleName("Входы термометров");
    SetUpGrid(*AdvColumnGrid_Input_T, kThermometerColumns, kThermometerInputCount,
              kThermometerHeadingHeight);
    AdvColumnGrid_Input_P = new ParamGrid(content);
    AdvColumnGrid_Input_P->setObjectName("AdvColumnGrid_Input_P");
    AdvColumnGrid_Input_P->setAccessibleName("Входы 4-20 мА");
    SetUpGrid(*AdvColumnGrid_Input_P, kAnalogColumns, kAnalogInputCount, kAnalogHeadingHeight);
    // The 20 mA value heading covers both the value column and the unit column.
    AdvColumnGrid_Input_P->MergeHeadingCells(kValueColumn, 2);

    // Both grids share one editor handler and one edit handler; each lambda passes its own grid so
    // the handler can tell whether the input is analog.
    for (ParamGrid* grid : {AdvColumnGrid_Input_T, AdvColumnGrid_Input_P}) {
        grid->SetEditorProvider([this, grid](int row, int column) {
            return AdvColumnGrid_InputGetEditorType(*grid, row, column);
        });
        grid->SetEditCellDone(
            [this, grid](const CellEdit& edit) { AdvColumnGrid_Input_EditCellDone(*grid, edit); });
    }

    auto* type = new QHBoxLayout;
    type->addWidget(new QLabel("Термометры сопротивления :", content));
    type->addWidget(StaticText_ResistTermInfo);
    type->addStretch(1);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(type);
    layout->addWidget(AdvColumnGrid_Input_T, 0, Qt::AlignLeft);
    layout->addWidget(AdvColumnGrid_Input_P, 0, Qt::AlignLeft);
    layout->addStretch(1);

    // widgetResizable lets the content widen with the page, while the fixed-size grids keep their
    // size and are left-aligned.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(scroll);
}

// Widths are loaded first, then headings and input names, then the column map, and only then the
// values, because filling and editing depend on the earlier steps.
void InputsPage::PrepareAtStart() {
    LoadPageGridWidths(*AdvColumnGrid_Input_T);
    LoadPageGridWidths(*AdvColumnGrid_Input_P);
    PrepareInputHeaders();
    FillInputColumnMap();
    FillInputGrids();
}

void InputsPage::PrepareClose() {
    SavePageGridWidths(*AdvColumnGrid_Input_T);
    SavePageGridWidths(*AdvColumnGrid_Input_P);
}

void InputsPage::ShowModel() {
    FillInputGrids();
}

// Rebuilds both grids' headings and input names from the catalogue.
void InputsPage::PrepareInputHeaders() {
    for (ParamGrid* grid : {AdvColumnGrid_Input_T, AdvColumnGrid_Input_P}) {
        const bool analog = IsAnalog(*grid);
        // The headings of the settings sit on the second line, under the
        // corner's "№".
        QStringList headings{analog ? kAnalogCorner : kThermometerCorner};
        for (const TInputOpt option : {device::ioJoinContour, device::ioFunc, device::ioAlarm}) {
            headings << "\n" + ToQString(InputEntry(KindOf(analog), option).Name);
        }
        // The empty heading belongs to the unit column, whose cell is merged into the value
        // heading.
        if (analog) {
            headings << kValueHeading << QString();
        }
        grid->SetHeadings(headings);
        // Rows 1..count receive the catalogue's input names in column 0.
        for (int input = 1; input <= InputCount(analog); ++input) {
            grid->SetCellText(input, 0, ToQString(InputName(KindOf(analog), input)));
        }
    }
    // The heading heights are set again after the headings are replaced.
    AdvColumnGrid_Input_T->SetHeadingHeight(kThermometerHeadingHeight);
    AdvColumnGrid_Input_P->SetHeadingHeight(kAnalogHeadingHeight);
}

// Index i holds the setting of grid column i+1. The fourth entry, the 20 mA value, is reachable
// only in the analog grid, which has that column.
void InputsPage::FillInputColumnMap() {
    RowOption = {device::ioJoinContour, device::ioFunc, device::ioAlarm, device::ioMaxValAnalog};
}

// Grid column c is passed to the text functions as setting position c-1, e.g. column 2 gives 1,
// the function. The analog texts also take the decimal separator for the 20 mA value.
void InputsPage::FillInputRow(bool analog, int input) {
    const device::TKT41& model = host_.Model();
    ParamGrid& grid = analog ? *AdvColumnGrid_Input_P : *AdvColumnGrid_Input_T;
    for (int column = 1; column < grid.columnCount(); ++column) {
        const std::string text =
            analog ? GetAnalogInputText(model, input, column - 1, DecimalSeparator())
                   : GetInputText(model, input, column - 1);
        grid.SetCellText(input, column, ToQString(text));
    }
}

void InputsPage::FillInputGrids() {
    StaticText_ResistTermInfo->setText(ToQString(GetThermometerTypeText(host_.Model())));
    for (const bool analog : {false, true}) {
        for (int input = 1; input <= InputCount(analog); ++input) {
            FillInputRow(analog, input);
        }
    }
}

// Reads one stored setting number of an input straight from the model, or -1 for a setting with no
// such field (e.g. the 20 mA value) or an input out of range.
int InputsPage::RawSetting(bool analog, int input, int setting) const {
    const auto of = [setting](const auto& in) -> int {
        switch (setting) {
        case device::ioJoinContour:
            return in.Contour;
        case device::ioFunc:
            return in.Func;
        case device::ioAlarm:
            return in.Alarm;
        default:
            return -1;
        }
    };
    const device::TKT41& model = host_.Model();
    // Checked before indexing, so a row outside 1..count never reaches the model's input arrays.
    if (input < 1 || input > InputCount(analog)) {
        return -1;
    }
    const auto index = std::size_t(input - 1);
    return analog ? of(model.Input_P[index]) : of(model.Input_T[index]);
}

// Offers an editor only for columns 1 to 4 and only where the catalogue rule allows the setting
// for this input; any other cell gets an empty spec, i.e. no editor.
EditorSpec InputsPage::AdvColumnGrid_InputGetEditorType(const ParamGrid& grid, int row,
                                                        int column) {
    const bool analog = IsAnalog(grid);
    if (column < 1 || column > 4) {
        return {};
    }
    const int setting = RowOption[std::size_t(column - 1)];
    if (setting < 0 ||
        !IsInputSettingEditable(host_.Model(), KindOf(analog), row, TInputOpt(setting))) {
        return {};
    }
    const TCatalogueEntry& entry = InputEntry(KindOf(analog), TInputOpt(setting));
    EditorSpec offer = EditorSpecFor(entry, ToQStringList(entry.Choices));
    // For a choice list, the model's raw number picks the current entry by position. A raw value
    // outside the list gives -1, i.e. no current entry.
    if (offer.Kind == ekChoiceList) {
        // The model's own entry, also where two entries read the same.
        const int raw = RawSetting(analog, row, setting);
        offer.CurrentChoice = raw >= 0 && raw < offer.Choices.size() ? raw : -1;
    }
    return offer;
}

// Writes an accepted edit to the model; cells outside the setting columns or rows beyond the
// inputs are ignored.
void InputsPage::AdvColumnGrid_Input_EditCellDone(ParamGrid& grid, const CellEdit& edit) {
    const bool analog = IsAnalog(grid);
    const int setting =
        edit.Column >= 1 && edit.Column <= 4 ? RowOption[std::size_t(edit.Column - 1)] : -1;
    if (setting < 0 || edit.Row < 1 || edit.Row > InputCount(analog)) {
        return;
    }
    const TCatalogueEntry& entry = InputEntry(KindOf(analog), TInputOpt(setting));
    // The edited text is turned into the stored integer with the entry's scale; when it cannot be
    // read, no value comes back.
    const auto value = StoredIntegerOfEdit(edit, entry.Scale);
    if (value) {
        device::TKT41& model = host_.Model();
        if (analog) {
            model.SetAnalogInputParam(edit.Row, setting, *value);
        } else {
            // Thermometer settings are stored as one byte, so the value is narrowed to uint8 here.
            model.SetInputParam(edit.Row, setting, std::uint8_t(*value));
        }
    }
    // The function decides the alarm cell and, on a 4-20 mA input, the unit;
    // the whole row is shown from the model again.
    FillInputRow(analog, edit.Row);
    if (!value) {
        ShowNotAFloatError(); // the model keeps its value
    }
}

} // namespace kt41::pages
