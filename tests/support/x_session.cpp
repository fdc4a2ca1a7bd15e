// SPDX-License-Identifier: GPL-3.0-or-later
#include "x_session.h"

#include "file_io.h"
#include "fixtures.h"
#include "process_spawn.h"
#include "system_services.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <string_view>
#include <unistd.h>
#include <vector>

// Runs a throwaway X server and, if asked, openbox as child processes, then answers questions
// about windows over an xcb connection of its own. The constructor starts the server, learns the
// display number through a pipe, connects, and only then starts openbox on that display, since
// each step needs the result of the one before. Queries are blocking round trips on the shared
// connection, and their replies are freed on leaving the scope. Teardown runs the other way:
// window manager, connection, server.
extern char** environ;

namespace lunavel::test {
namespace {

// Applies to each wait separately, so a start that passes through several waits can take longer
// than this in total.
constexpr auto kStartDeadline = std::chrono::seconds(20);
// Generous: each program ends in moments on SIGTERM, unless it missed it.
constexpr auto kStopGrace = std::chrono::seconds(5);
constexpr const char* kOpenboxConfig = "/etc/xdg/openbox/rc.xml";

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};
// Null when the request failed; the calls below pass nullptr for the error, so a null check is the
// only sign of failure.
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Runs a program found on PATH with its output thrown away; `extraFd` becomes its fd 3.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int extraFd = -1) {
    SpawnFileActions actions;
    ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    // The copy made by dup2 stays open across exec, while the close-on-exec original does not
    // reach the program.
    if (extraFd >= 0) {
        ::posix_spawn_file_actions_adddup2(actions.get(), extraFd, 3);
    }
    const auto args = ExecArguments(argv);
    const auto env = ExecArguments(environment);
    pid_t pid = -1;
    // The result is an error number, not -1 with errno. A program that starts and then exits at
    // once still counts as a success here; the callers' waits notice that.
    if (::posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), env.data()) != 0) {
        throw std::runtime_error("cannot run " + argv.at(0));
    }
    return pid;
}

// This process's environment with some variables replaced.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& replaced) {
    std::vector<std::string> environment;
    // Inherited entries are dropped before the new ones are added, so that no name occurs twice.
    // With DISPLAY replaced by ":5", an inherited "DISPLAY=:0" is skipped and "DISPLAY=:5" is
    // appended.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!replaced.contains(std::string(text.substr(0, text.find('='))))) {
            environment.emplace_back(text);
        }
    }
    for (const auto& [name, value] : replaced) {
        environment.push_back(name + "=" + value);
    }
    return environment;
}

// Ends the program and reaps it. SIGTERM first, so that Xvfb removes its lock file and socket;
// SIGKILL after the grace, since openbox can lose a SIGTERM that comes while it is busy and then
// sleep on.
void Stop(pid_t pid) {
    // The guard matters: -1 marks a program that was never started, and kill(-1, ...) would signal
    // every process this user may signal.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        WaitForExitWithin(pid, kStopGrace);
    }
}

// A whole line from the pipe, without its end; nothing when the writer closes the pipe first or
// the deadline passes.
std::optional<std::string> ReadLine(int fd, std::chrono::milliseconds deadline) {
    // The end is fixed once, so slow single bytes cannot stretch the total wait.
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::string line;
    char c = 0;
    while (true) {
        // Rounded up, so that a remaining 0.4 ms becomes 1 and not 0, which would end the wait
        // early.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLIN, 0};
        // A closed pipe makes poll return at once and read return 0, so a dead writer is noticed
        // without waiting for the deadline. A partly read line is dropped.
        if (left.count() <= 0 || ::poll(&entry, 1, static_cast<int>(left.count())) <= 0 ||
            ::read(fd, &c, 1) != 1) {
            return std::nullopt;
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

template <typename Condition> void WaitOrThrow(Condition condition, const char* what) {
    if (!WaitUntil(condition, kStartDeadline)) {
        throw std::runtime_error(std::string("timed out waiting for ") + what);
    }
}

} // namespace

XSession::XSession(WindowManager manager) {
    try {
        startServer();
        if (manager == WindowManager::Openbox) {
            startWindowManager();
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so whatever was already started is
        // stopped here. Stop ignores a pid still at -1.
        Stop(manager_);
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
        Stop(server_);
        throw;
    }
}

XSession::~XSession() {
    // Openbox goes first, while its server is still there, and the server last. The connection
    // needs no null check, because a finished constructor has set it.
    Stop(manager_);
    xcb_disconnect(connection_);
    Stop(server_);
}

void XSession::startServer() {
    int ends[2];
    // Close-on-exec keeps stray copies of both ends out of spawned programs; one left open for
    // writing would hide the end of the pipe.
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const UniqueFd ready(ends[0]);
    UniqueFd written(ends[1]);
    // Xvfb picks a free display itself and writes its number to fd 3 once it accepts clients.
    server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                    EnvironmentWith({{"DISPLAY", ""}}), written.get());
    // Without closing this end too, the pipe would never report its end if Xvfb died, and ReadLine
    // would sit out the whole deadline.
    written.reset();
    const auto number = ReadLine(ready.get(), kStartDeadline);
    if (!number || number->empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + *number;
    connection_ = xcb_connect(display_.c_str(), nullptr);
    // xcb_connect returns an object even when it fails, so the error has to be asked for; the
    // constructor's catch block then disconnects it.
    if (xcb_connection_has_error(connection_) != 0) {
        throw std::runtime_error("cannot connect to " + display_);
    }
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
}

void XSession::startWindowManager() {
    std::vector<std::string> argv{"openbox", "--sm-disable"};
    // Naming the system's file keeps a configuration in the person's home from changing how the
    // tests behave.
    if (std::filesystem::exists(kOpenboxConfig)) {
        argv.insert(argv.end(), {"--config-file", kOpenboxConfig});
    }
    // The system's folders, not the test's: openbox quits when it finds no theme.
    manager_ = Spawn(argv, EnvironmentWith({{"DISPLAY", display_},
                                            {"XDG_CONFIG_DIRS", "/etc/xdg"},
                                            {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"}}));
    // Interning creates the atom if it does not exist yet, so it can be fetched once, before
    // openbox has used the name.
    const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
    WaitOrThrow(
        [&] {
            const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, root_, check, XCB_ATOM_WINDOW, 0, 1),
                nullptr));
            // The value length is in bytes: 4 is exactly one window id. A property not yet set
            // gives a reply of length 0.
            return reply && xcb_get_property_value_length(reply.get()) == 4;
        },
        "openbox");
    // Openbox announces itself before it is done starting, and leaves the windows mapped until
    // then out of its client list; a session starts its applications once the manager is up.
    WaitOrThrow([this] { return listsNewWindows(); }, "openbox to list windows");
}

// The window does not set override-redirect, so the window manager treats it like any client's.
// The flush sends the requests now instead of leaving them in xcb's buffer. The caller destroys
// the window.
xcb_window_t XSession::mapProbeWindow() {
    const xcb_window_t probe = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, probe, root_, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(connection_, probe);
    xcb_flush(connection_);
    return probe;
}

std::vector<xcb_window_t> XSession::clientList(const char* property) {
    // Reads at most 1024 ids; a missing property gives an empty list.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, root_, atom(property), XCB_ATOM_WINDOW, 0, 1024),
        nullptr));
    if (!reply) {
        return {};
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // Bytes to ids: a 12-byte value holds three windows.
    return {windows, windows + xcb_get_property_value_length(reply.get()) / 4};
}

bool XSession::listsNewWindows() {
    // Each attempt needs a fresh window: one mapped too early stays out of the list, so waiting
    // longer for it would not help.
    const xcb_window_t probe = mapProbeWindow();
    const bool listed = WaitUntil(
        [&] {
            const auto windows = clientList();
            return std::find(windows.begin(), windows.end(), probe) != windows.end();
        },
        std::chrono::milliseconds(500));
    xcb_destroy_window(connection_, probe);
    xcb_flush(connection_);
    return listed;
}

xcb_atom_t XSession::atom(const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_,
        xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::optional<std::uint32_t> XSession::wmState(xcb_window_t window) {
    const xcb_atom_t wmState = atom("WM_STATE");
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, wmState, wmState, 0, 2), nullptr));
    // WM_STATE serves as both the property's name and its type. The state is its first 32-bit
    // value, so 4 bytes are enough.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

std::vector<xcb_atom_t> XSession::atomList(xcb_window_t window, const char* property) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(property), XCB_ATOM_ATOM, 0, 64),
        nullptr));
    if (!reply) {
        return {};
    }
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    return {atoms, atoms + xcb_get_property_value_length(reply.get()) / 4};
}

bool XSession::hasNetWmState(xcb_window_t window, const char* state) {
    // A window without the property has an empty list, and so the answer is false.
    return std::ranges::count(atomList(window, "_NET_WM_STATE"), atom(state)) > 0;
}

bool XSession::allowsAction(xcb_window_t window, const char* action) {
    return std::ranges::count(atomList(window, "_NET_WM_ALLOWED_ACTIONS"), atom(action)) > 0;
}

bool XSession::fixedSize(xcb_window_t window) {
    // ICCCM 4.1.2.3: flags, four obsolete fields, then the minimum and the maximum size.
    constexpr std::uint32_t kMinSize = 1U << 4;
    constexpr std::uint32_t kMaxSize = 1U << 5;
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                               nullptr));
    // Nine 32-bit values are needed to reach the maximum height at index 8.
    if (!reply || xcb_get_property_value_length(reply.get()) < 9 * 4) {
        return false;
    }
    const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // Both flags must be set, since the size fields mean nothing without them: unset zeros would
    // compare as equal. A minimum and maximum of 300x200 puts 300 at 5 and 7, and 200 at 6 and 8.
    return (hints[0] & kMinSize) != 0 && (hints[0] & kMaxSize) != 0 && hints[5] == hints[7] &&
           hints[6] == hints[8];
}

bool XSession::viewable(xcb_window_t window) {
    const Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; it may still be covered by
    // others.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<xcb_window_t> XSession::activeWindow() {
    const auto active = clientList("_NET_ACTIVE_WINDOW");
    // The property holds a single window, so the list reader serves here too; a value of None
    // means that no window is active.
    if (active.empty() || active.front() == XCB_NONE) {
        return std::nullopt;
    }
    return active.front();
}

std::vector<xcb_window_t> XSession::stackingOrder() {
    return clientList("_NET_CLIENT_LIST_STACKING");
}

std::vector<xcb_window_t> XSession::mappingOrder() {
    return clientList("_NET_CLIENT_LIST");
}

std::optional<xcb_window_t> XSession::transientFor(xcb_window_t window) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!reply || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

std::vector<xcb_window_t> XSession::clientsOfClass(const std::string& instance) {
    std::vector<xcb_window_t> found;
    for (const auto window : clientList()) {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64),
            nullptr));
        // A window can vanish between the listing and this request; it is then skipped.
        if (!reply) {
            continue;
        }
        // "instance\0class\0"
        const std::string_view value(
            static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
        // For "chat\0Chat\0" only "chat" is compared, so the class name never matches by itself.
        if (value.substr(0, value.find('\0')) == instance) {
            found.push_back(window);
        }
    }
    return found;
}

void XSession::syncWithWindowManager() {
    const xcb_window_t probe = mapProbeWindow();
    // The probe must be under management before it can be iconified. Without a window manager this
    // wait times out and throws.
    WaitOrThrow([&] { return wmState(probe) == kNormalState; }, "the probe window");
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = atom("WM_CHANGE_STATE");
    message.data.data32[0] = kIconicState;
    // Sent to the root with the substructure masks, which is how a client's request reaches the
    // window manager.
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection_);
    // The server hands the manager its events in order, so once this one has taken effect, the
    // earlier ones have been dealt with.
    WaitOrThrow([&] { return wmState(probe) == kIconicState; }, "the window manager");
    xcb_destroy_window(connection_, probe);
    xcb_flush(connection_);
}

} // namespace lunavel::test
