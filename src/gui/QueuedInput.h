#pragma once

namespace kt41::gui {

// Drops the keyboard and mouse input the window system has delivered so far
// and not yet handed to a widget: what a user typed or clicked while the
// program could not listen. Everything else that waited (painting, timers, a
// window being closed) runs as usual, and a window opened meanwhile (a
// message box, a menu) gets its input.
//
// On X11 it is exact: a message the program sends itself through the X
// server comes back behind every event the server had produced when it was
// sent, so the input before it is dropped and the input after it is kept.
// Elsewhere the queue is emptied in a few passes of the event loop.
void DiscardQueuedInput();

} // namespace kt41::gui
