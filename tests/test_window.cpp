// SPDX-License-Identifier: GPL-3.0-or-later
// A small X11 application for the hiding tests. It maps its windows, records their numbers in a
// file and stays until its display goes away.
//
//   test_window <record> <windows> <how>
//
// how: "direct"     maps the windows itself;
//      "fork"       forks, quits, and the child maps them (a launcher script that hands over);
//      "setsid"     forks a child that starts a session of its own and maps them while the
//                   parent waits for it;
//      "on-signal"  records its pid, and maps the windows only when SIGUSR1 comes;
//      "reshow"     maps the windows itself and, once the window manager has iconified one, shows
//                   it again as toolkits do when a program presents its window after showing it;
//      "after-MS"   maps the windows itself MS milliseconds after its start, as a program that
//                   takes a while to load.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr std::uint32_t kIconicState = 3;

bool Append(const char* record, const std::string& line) {
    const int fd = ::open(record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    return ::close(fd) == 0 && written;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The ICCCM state of the window: 1 normal, 3 iconic, 0 none.
std::uint32_t WmState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t wmState) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, wmState, wmState, 0, 1), nullptr);
    std::uint32_t state = 0;
    if (reply != nullptr && xcb_get_property_value_length(reply) >= 4) {
        state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    }
    std::free(reply);
    return state;
}

// Maps the window again and asks for it to be activated, as a program's "present" does.
void ShowAgain(xcb_connection_t* connection, const xcb_screen_t* screen, xcb_window_t window) {
    xcb_map_window(connection, window);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = 1; // from an application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

// Maps the windows as toolkits do (name and _NET_WM_PID first), records them, then waits until
// the display closes; with `reshow`, shows each window again the first time it is iconified.
int MapWindows(const char* record, int count, bool reshow = false) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        return 1;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t pidAtom = Atom(connection, "_NET_WM_PID");
    const auto pid = static_cast<std::uint32_t>(::getpid());
    std::string lines;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t window = xcb_generate_id(connection);
        const std::uint32_t events = reshow ? XCB_EVENT_MASK_PROPERTY_CHANGE : 0;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                          &events);
        const std::string name = "test window " + std::to_string(i + 1);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(name.size()),
                            name.data());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, pidAtom, XCB_ATOM_CARDINAL,
                            32, 1, &pid);
        xcb_map_window(connection, window);
        lines += std::to_string(window) + "\n";
    }
    // The round trip makes sure the server has every window before the test looks for them.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    if (!Append(record, lines)) {
        return 1;
    }
    const xcb_atom_t wmState = Atom(connection, "WM_STATE");
    std::set<xcb_window_t> shownAgain;
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
        const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->atom == wmState &&
            !shownAgain.contains(change->window) &&
            WmState(connection, change->window, wmState) == kIconicState) {
            shownAgain.insert(change->window);
            ShowAgain(connection, screen, change->window);
        }
        std::free(event);
    }
    xcb_disconnect(connection);
    return 0;
}

int MapOnSignal(const char* record, int count) {
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigprocmask(SIG_BLOCK, &usr1, nullptr);
    if (!Append(record, "pid " + std::to_string(::getpid()) + "\n")) {
        return 1;
    }
    int signal = 0;
    sigwait(&usr1, &signal);
    return MapWindows(record, count);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    const char* record = argv[1];
    const int count = std::atoi(argv[2]);
    const std::string_view how = argv[3];
    if (how == "direct") {
        return MapWindows(record, count);
    }
    if (how == "on-signal") {
        return MapOnSignal(record, count);
    }
    if (how == "reshow") {
        return MapWindows(record, count, true);
    }
    if (how.starts_with("after-")) {
        ::usleep(static_cast<useconds_t>(std::atoi(argv[3] + 6) * 1000));
        return MapWindows(record, count);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return 1;
    }
    if (how == "fork") {
        return child == 0 ? MapWindows(record, count) : 0;
    }
    if (how == "setsid") {
        if (child == 0) {
            ::setsid();
            return MapWindows(record, count);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return 0;
    }
    return 2;
}
