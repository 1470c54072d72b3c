/*
 * Uses a launcher's startup id to activate a window through xcb, on Qt's own connection. The time
 * stamp is parsed from the id and goes to the window manager in an activation request; the id
 * itself then goes out in a message that ends the launch feedback. Both travel as client messages
 * to the root window, and the flush at the end makes sure they leave xcb's buffer.
 */
#include "app/desktop/x11_activation.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace {

// Waits for the server's reply. Passing 0 has the server create an atom it lacks; a failed request
// gives XCB_ATOM_NONE. The reply is allocated by xcb and freed here.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
}

xcb_window_t root_of(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

// The freedesktop.org startup notification message that ends a launch's feedback, sent as
// the protocol has it: to the root window, 20 bytes per client message, the first of type
// _NET_STARTUP_INFO_BEGIN, the message ended by a zero byte.
void send_startup_remove(xcb_connection_t* connection, xcb_window_t from, const QString& id) {
    QByteArray message = "remove: ID=\"";
    for (const char c : id.toUtf8()) {
        if (c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += "\"";
    message += '\0';
    const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
    // For the id x_TIME5 the message is 12 + 7 + 1 + 1 = 21 bytes, so two events go out, carrying
    // 20 bytes and 1; the zeroed event pads the rest.
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = from;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset,
                    static_cast<std::size_t>(std::min<qsizetype>(20, message.size() - offset)));
        xcb_send_event(connection, 0, root_of(connection), XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char*>(&event));
    }
}

// _NET_ACTIVE_WINDOW from an application (source 1), as of `time_stamp`.
void request_activation(xcb_connection_t* connection, xcb_window_t window,
                        unsigned int time_stamp) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(connection, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;
    event.data.data32[1] = time_stamp;
    xcb_send_event(connection, 0, root_of(connection),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

unsigned int startup_time_stamp(const QString& startup_id) {
    // The last _TIME counts, as the text before it may hold one too: a_TIME_TIME42 gives 42.
    // Letters after the digits make the parse fail, so a_TIME12x gives 0, as does a number too big
    // for unsigned int.
    const qsizetype at = startup_id.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return 0;
    bool ok = false;
    const unsigned int stamp = startup_id.mid(at + 5).toUInt(&ok);
    return ok ? stamp : 0;
}

bool activate_with_startup_id(QWidget* window, const QString& startup_id) {
    // Only the X platform: others may answer for X too, without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || QGuiApplication::platformName() != QLatin1String("xcb") ||
        startup_id.isEmpty())
        return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const unsigned int stamp = startup_time_stamp(startup_id);
    // Without a stamp no activation is asked for, but the feedback is still ended; the false
    // result leaves activation to the caller.
    if (stamp != 0)
        request_activation(connection, id, stamp);
    send_startup_remove(connection, id, startup_id);
    xcb_flush(connection);
    return stamp != 0;
}
