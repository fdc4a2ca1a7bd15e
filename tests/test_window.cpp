// A small X11 application for the hiding tests. It maps its windows, records their numbers in a
// file and stays until its display goes away.
//
//   test_window <record> <windows> <how>
//
// how: "direct"     maps the windows itself;
//      "fork"       forks, quits, and the child maps them (a launcher script that hands over);
//      "setsid"     forks a child that starts a session of its own and maps them while the
//                   parent waits for it;
//      "on-signal"  records its pid, and maps the windows only when SIGUSR1 comes.
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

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

// Maps the windows as toolkits do (name and _NET_WM_PID first), records them, then waits until
// the display closes.
int MapWindows(const char* record, int count) {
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
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100,
                          0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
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
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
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
