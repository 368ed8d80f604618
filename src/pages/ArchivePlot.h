#pragma once

#include "device/Records.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kt41::pages {

class ArchivePage;
class PageHost;
class TrendPlot;

// Puts a "Таблица" / "График" switch (TabControl_ArxView) around the archive
// page's grid and keeps the plot (TrendPlot_Arx) equal to the listed records:
// it is cleared when a read lists its first record (or lists none) and gains
// each record as the grid does, so it fills while the read runs and keeps what
// a cancelled read listed. Hours with notes are marked on the time axis.
TrendPlot* AttachArchivePlot(ArchivePage& page, PageHost& host);

// Shows `records` (hours newest or oldest first, as a read or a stored range
// lists them) on the plot in place of what it showed, with `inputs` naming
// and scaling the 4-20 mA curves, or each record's own values at 20 mA
// (`fullScales`, as long as `records`) scaling its hour, and the events of
// each hour as its note, in one redraw: hours that are not among them are
// gaps.
void PlotArchiveRecords(TrendPlot& plot, const std::vector<device::TArxRecord>& records,
                        const std::array<device::TInputAnalog, 4>& inputs,
                        std::span<const std::array<std::uint16_t, 4>> fullScales = {});

} // namespace kt41::pages
