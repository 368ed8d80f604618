#include "ArchivePlot.h"

#include "ArchivePage.h"
#include "TrendPlot.h"
#include "catalogue/ArchiveTexts.h"
#include "catalogue/ChartTexts.h"
#include "catalogue/ModelTexts.h"
#include "device/TKT41.h"
#include "gui/ParamGrid.h"

#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kt41::pages {

namespace {

// Archive records are an hour apart; a longer step is a missing hour.
constexpr service::TrendTime kArchiveStep = 3600;
// The grid's T1 column; the set temperatures follow T6.
constexpr int kFirstTemperatureColumn = 3;

driver::CivilDateTime CivilOf(const QDate& date) {
    return {date.year(), date.month(), date.day(), 0, 0, 0};
}

// The save proposal and title of the chart of the records listed now: their
// controller's serial number and the dates picked.
void ProposeArchiveFile(TrendPlot& plot, ArchivePage& page, PageHost& host) {
    const std::string serial = page.ListedSerialText();
    const catalogue::TChartPeriod period{CivilOf(page.AdvDateTimePickerArx_Start->date()),
                                         CivilOf(page.AdvDateTimePickerArx_End->date()), false};
    plot.SetSaveProposal(host.CurrentSettings().ArchiveFolder,
                         QString::fromStdString(catalogue::ChartFileName(serial, period)),
                         QString::fromStdString(catalogue::ChartTitle("Архив", serial, period)));
}

// The 4-20 mA inputs of the records a read lists: the model's settings when
// they are the listed controller's, else only the types that scaled the
// records (the curves are then drawn in their own units, not in percent of
// full scale). A listing of the history has each record's own values at 20 mA
// (ArchivePage::RecordScales), and the model has no say.
std::array<device::TInputAnalog, 4> ListedInputs(ArchivePage& page, PageHost& host) {
    std::array<device::TInputAnalog, 4> inputs{};
    if (page.RecordScales().empty() &&
        page.ListedSerialText() == catalogue::GetSerialNumberText(host.Model())) {
        inputs = host.Model().Input_P;
    }
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        inputs[k].InputType = page.RecordTypes()[k];
    }
    return inputs;
}

// The time axis covers the whole range picked, the hours never read at
// either end included.
void CoverChosenRange(TrendPlot& plot, const ArchivePage& page) {
    const hours::HourSpan chosen = page.ChosenHours();
    if (!page.Records().empty() && !chosen.Empty()) {
        plot.SetTimeSpan(chosen.First * hours::kSecondsPerHour,
                         chosen.Last * hours::kSecondsPerHour);
    }
}

} // namespace

TrendPlot* AttachArchivePlot(ArchivePage& page, PageHost& host) {
    auto* views = new QTabWidget(&page);
    views->setObjectName("TabControl_ArxView");
    views->setDocumentMode(true);
    page.GridLayout_Arx->removeWidget(page.AdvColumnGrid_Arx);
    views->addTab(page.AdvColumnGrid_Arx, "Таблица");
    auto* plot = new TrendPlot(kArchiveStep, views);
    plot->setObjectName("TrendPlot_Arx");
    views->addTab(plot, "График");
    page.GridLayout_Arx->addWidget(views);
    // The legend names the temperatures as the grid does.
    QStringList temperatureNames;
    for (int column = kFirstTemperatureColumn; column < catalogue::kArchiveFirstAnalogColumn;
         ++column) {
        temperatureNames << page.AdvColumnGrid_Arx->CellText(0, column);
    }
    plot->SetTemperatureNames(temperatureNames);

    QObject::connect(&page, &ArchivePage::RecordListed, plot,
                     [plot, &page, &host](const device::TArxRecord& record, int row) {
                         if (row == 1) {
                             plot->Clear();
                             plot->SetInputs(ListedInputs(page, host));
                             ProposeArchiveFile(*plot, page, host);
                             plot->SetDeferredRedraw(true); // until the read ends
                         }
                         const std::string notes = catalogue::ArchiveNotesText(record.Status, "\n");
                         plot->AddArchiveRecord(record, QString::fromStdString(notes));
                     });
    // A read that listed nothing leaves nothing on the plot either.
    QObject::connect(&page, &ArchivePage::ReadEnded, plot, [plot, &page] {
        if (page.Records().empty()) {
            plot->Clear();
        }
        CoverChosenRange(*plot, page);
        plot->SetDeferredRedraw(false);
    });
    // A listing of the history replaces the plot's records in one redraw.
    QObject::connect(&page, &ArchivePage::RecordsShown, plot, [plot, &page, &host] {
        PlotArchiveRecords(*plot, page.Records(), ListedInputs(page, host), page.RecordScales());
        CoverChosenRange(*plot, page);
        ProposeArchiveFile(*plot, page, host);
    });
    return plot;
}

void PlotArchiveRecords(TrendPlot& plot, const std::vector<device::TArxRecord>& records,
                        const std::array<device::TInputAnalog, 4>& inputs,
                        std::span<const std::array<std::uint16_t, 4>> fullScales) {
    plot.Clear();
    plot.SetInputs(inputs);
    std::vector<QString> notes;
    notes.reserve(records.size());
    for (const device::TArxRecord& record : records) {
        notes.push_back(QString::fromStdString(catalogue::ArchiveNotesText(record.Status, "\n")));
    }
    plot.AddArchiveRecords(records, notes, fullScales);
}

} // namespace kt41::pages
