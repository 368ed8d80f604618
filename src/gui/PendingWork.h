#pragma once

namespace kt41::gui {

// Lets pending events run 21 times, 5 ms apart: an exchange a page has under
// way when the line is to close (a poll, a valve drive, an archive record)
// finishes before the port closes under it.
void LetPendingWorkRun();

} // namespace kt41::gui
