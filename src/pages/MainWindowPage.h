#pragma once

namespace kt41::pages {

// A page of the main window's page control, in the steps the window takes all
// its pages through. A page class derives from QWidget and from this
// interface; a step a page has no part in does nothing.
class MainWindowPage {
public:
    virtual ~MainWindowPage() = default;

    // At the start of the program (the main window's FormCreate), once the
    // model exists: load the stored column widths of the page's grids, clear
    // the grids, put in placeholders, set the first selections.
    virtual void PrepareAtStart() = 0;

    // When the main window closes, before it saves its own layout: save the
    // page's column widths, stop what is running, release what the page holds.
    virtual void PrepareClose() {}

    // After a configuration was read or a file loaded: show the model.
    virtual void ShowModel() {}

    // Before the connection closes: stop what the page runs on the line (its
    // timer, its archive job), so the port closes under no one. Exchanges run
    // to their end before events do, so none is under way here.
    virtual void StopUsingLine() {}

    // The connection has closed: drop what the page gathered from it.
    virtual void ConnectionClosed() {}

    // The window shows a new state of its session (the line opened, closed,
    // answers or not).
    virtual void LineStateChanged() {}
};

} // namespace kt41::pages
