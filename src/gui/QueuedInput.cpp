#include "QueuedInput.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstring>

namespace kt41::gui {

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

// Swallows user input while it is installed on the application. A window that
// something opens meanwhile (a message box of a timer's tick, a menu) gets its
// input: what waited in the queue was meant for the windows there were.
class InputDiscarder : public QObject {
public:
    InputDiscarder()
        : modal_(QApplication::activeModalWidget()), popup_(QApplication::activePopupWidget()) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        return IsUserInput(event->type()) && QApplication::activeModalWidget() == modal_ &&
               QApplication::activePopupWidget() == popup_;
    }

private:
    const QWidget* modal_;
    const QWidget* popup_;
};

// --- X11 ----------------------------------------------------------------------------

// The core protocol's input events, and XInput 2's (which come as generic
// events of the extension: key, button and motion, and touch).
bool IsX11Input(const xcb_generic_event_t* event, std::uint8_t xinputOpcode) {
    const std::uint8_t type = event->response_type & 0x7F;
    switch (type) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
        return true;
    case XCB_GE_GENERIC: {
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (xinputOpcode == 0 || generic->extension != xinputOpcode) {
            return false;
        }
        // XI_KeyPress 2 .. XI_Motion 6, XI_TouchBegin 18 .. XI_TouchEnd 20.
        return (generic->event_type >= 2 && generic->event_type <= 6) ||
               (generic->event_type >= 18 && generic->event_type <= 20);
    }
    default:
        return false;
    }
}

// Drops the X server's input events until the marker message comes back.
class X11InputDrain : public QAbstractNativeEventFilter {
public:
    X11InputDrain(std::uint32_t marker, std::uint8_t xinputOpcode, xcb_atom_t type)
        : marker_(marker), xinputOpcode_(xinputOpcode), type_(type),
          modal_(QApplication::activeModalWidget()), popup_(QApplication::activePopupWidget()) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (passed_ || eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
            const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (client->type == type_ && client->format == 32 &&
                client->data.data32[0] == marker_) {
                passed_ = true;
                return true;
            }
            return false;
        }
        // A window opened meanwhile gets the input from then on.
        return IsX11Input(event, xinputOpcode_) && QApplication::activeModalWidget() == modal_ &&
               QApplication::activePopupWidget() == popup_;
    }

    bool Passed() const { return passed_; }

private:
    std::uint32_t marker_;
    std::uint8_t xinputOpcode_;
    xcb_atom_t type_;
    const QWidget* modal_;
    const QWidget* popup_;
    bool passed_ = false;
};

std::uint8_t XInputOpcode(xcb_connection_t* connection) {
    static const std::uint8_t opcode = [connection] {
        const char name[] = "XInputExtension";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const std::uint8_t found = reply != nullptr && reply->present ? reply->major_opcode : 0;
        std::free(reply);
        return found;
    }();
    return opcode;
}

xcb_atom_t MarkerType(xcb_connection_t* connection) {
    static const xcb_atom_t atom = [connection] {
        const char name[] = "_KT41_INPUT_MARKER";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }();
    return atom;
}

// A window of the program's own on the X server, to send the marker to.
xcb_window_t OwnWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle() != nullptr) {
            return xcb_window_t(window->winId());
        }
    }
    return XCB_WINDOW_NONE;
}

// False when the platform is not X11 (the caller falls back).
bool DiscardX11Input() {
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    const xcb_window_t window = connection != nullptr ? OwnWindow() : xcb_window_t(XCB_WINDOW_NONE);
    if (window == XCB_WINDOW_NONE) {
        return false;
    }
    static std::uint32_t markers = 0;
    X11InputDrain drain(++markers, XInputOpcode(connection), MarkerType(connection));
    xcb_client_message_event_t marker{};
    marker.response_type = XCB_CLIENT_MESSAGE;
    marker.format = 32;
    marker.window = window;
    marker.type = MarkerType(connection);
    marker.data.data32[0] = markers;
    // The server queues the message behind every event it has produced so
    // far: whatever input comes before it was made before now.
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&marker));
    xcb_flush(connection);

    qApp->installNativeEventFilter(&drain);
    // Input that Qt took from the server already waits in its own queue.
    InputDiscarder discarder;
    qApp->installEventFilter(&discarder);
    QElapsedTimer waited;
    waited.start();
    // A server that does not answer in a second is not waited for longer.
    while (!drain.Passed() && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    qApp->removeNativeEventFilter(&drain);
    // What Qt made of the server's input before the marker and has not
    // delivered yet goes too.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(&discarder);
    return true;
}

// The window system's queue is read in one pass and what it held is delivered
// in the next, so the queue is emptied in a few passes.
constexpr int kPasses = 3;

void DiscardInPasses() {
    InputDiscarder discarder;
    qApp->installEventFilter(&discarder);
    for (int pass = 0; pass < kPasses; ++pass) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    qApp->removeEventFilter(&discarder);
}

} // namespace

void DiscardQueuedInput() {
    if (qApp == nullptr) {
        return;
    }
    if (!DiscardX11Input()) {
        DiscardInPasses();
    }
}

} // namespace kt41::gui
