// SPDX-License-Identifier: GPL-3.0-or-later
#include "x11_windows.h"

#include "client_pid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <xcb/xcb_icccm.h>

namespace lunavel {
namespace {

// Finds the applications' top-level windows on an X server and their pids, iconifies them and
// notices when they are shown again. The constructor selects events on the root window and takes a
// first look at what is mapped; from then on readEvents() updates the sets and only marks what has
// to be asked of the server. applicationWindows() merges the windows mapped on the root, those
// taken into frames and the window manager's list, and drops cached pids of windows no longer
// among them. Replies and events from xcb are allocated with malloc, so they are released with
// free.
struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

// Sends the request without waiting, so that several can share one round trip. The 0 lets the
// server create an atom that does not exist yet.
xcb_intern_atom_cookie_t InternAtom(xcb_connection_t* connection, const char* name) {
    return xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

// Waits for the answer; a failed request gives XCB_NONE.
xcb_atom_t AtomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
}

} // namespace

std::unique_ptr<X11Windows> X11Windows::Connect() {
    int screen = 0;
    // xcb_connect returns an object even when it fails, and that object has to be released too.
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<X11Windows> windows(new X11Windows(connection, screen));
    // A root_ that is still XCB_NONE means that the constructor gave up early. From here on the
    // destructor does the cleaning up.
    if (windows->root_ == XCB_NONE || windows->broken()) {
        return nullptr;
    }
    return windows;
}

X11Windows::X11Windows(xcb_connection_t* connection, int screen)
    : connection_(connection), screen_(screen) {
    // Asks early whether the server has X-Resource, so that clientPid() need not spend a round
    // trip of its own on it.
    xcb_prefetch_extension_data(connection_, &xcb_res_id);
    if (xcb_ewmh_init_atoms_replies(&ewmh_, xcb_ewmh_init_atoms(connection_, &ewmh_), nullptr) ==
        0) {
        return;
    }
    ewmhReady_ = true;
    // The screen number comes from the display name and is used as an index below.
    if (screen_ < 0 || screen_ >= ewmh_.nb_screens) {
        return;
    }
    // Both asked before either answer is awaited: one round trip.
    const auto changeState = InternAtom(connection_, "WM_CHANGE_STATE");
    const auto wmState = InternAtom(connection_, "WM_STATE");
    changeState_ = AtomOf(connection_, changeState);
    wmState_ = AtomOf(connection_, wmState);
    root_ = ewmh_.screens[screen_]->root;
    // Map and destroy events of the root's children; changes of the window manager's list.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    // After selecting the events, so that no window mapped meanwhile is missed.
    findMappedOnRoot();
    // A server elsewhere, or in another pid namespace, names its clients by pids that mean
    // nothing here; the hider's own connection shows it.
    clientPidsAreOurs_ = clientPid(xcb_get_setup(connection_)->resource_id_base) == ::getpid();
}

// Adds the windows that were mapped before the events were selected. Every attribute request is
// sent before the first answer is awaited, so 200 children cost about one round trip instead of
// 200. `children` points into `tree`, which must outlive both loops.
void X11Windows::findMappedOnRoot() {
    const XcbReply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) {
        return;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        cookies.push_back(xcb_get_window_attributes(connection_, children[i]));
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        const XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection_, cookies[i], nullptr));
        // No reply means that the window went away in between. Override-redirect windows, such as
        // menus and tooltips, bypass the window manager and are not counted as application
        // windows.
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED &&
            attributes->override_redirect == 0) {
            mappedOnRoot_.insert(children[i]);
        }
    }
}

X11Windows::~X11Windows() {
    // The atoms and screens are freed only if they were set up, and before the connection they
    // belong to.
    if (ewmhReady_) {
        xcb_ewmh_connection_wipe(&ewmh_);
    }
    xcb_disconnect(connection_);
}

// Takes events until none is left, without waiting. True means that it is worth asking
// applicationWindows() or shownAgain(); an unmapped or destroyed window alone does not make it so.
bool X11Windows::readEvents() {
    bool appeared = false;
    while (const XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        // The top bit marks an event sent by another client: a MapNotify is 19, or 147 when sent,
        // and both must reach the same case.
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            // The list is only marked as changed; applicationWindows() reads it once, however many
            // changes came before.
            if (change->window == root_ && change->atom == ewmh_._NET_CLIENT_LIST) {
                clientListChanged_ = true;
                appeared = true;
            } else if (change->atom == wmState_ && iconified_.contains(change->window)) {
                stateChanged_.insert(change->window);
                appeared = true;
            }
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (map->event == root_ && map->override_redirect == 0) {
                mappedOnRoot_.insert(map->window);
                appeared = true;
            }
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            // A window manager that takes a new window into its frame; some list it late or never.
            const auto* reparent =
                reinterpret_cast<const xcb_reparent_notify_event_t*>(event.get());
            // The window leaves the root's children but is still an application window, so it
            // moves from one set to the other.
            if (reparent->event == root_ && reparent->parent != root_ &&
                reparent->override_redirect == 0) {
                mappedOnRoot_.erase(reparent->window);
                framed_.insert(reparent->window);
                appeared = true;
            }
            break;
        }
        // A window that is mapped on the root again later comes back through its MapNotify.
        case XCB_UNMAP_NOTIFY:
            mappedOnRoot_.erase(
                reinterpret_cast<const xcb_unmap_notify_event_t*>(event.get())->window);
            break;
        case XCB_DESTROY_NOTIFY:
            mappedOnRoot_.erase(
                reinterpret_cast<const xcb_destroy_notify_event_t*>(event.get())->window);
            break;
        default:
            break;
        }
    }
    return appeared;
}

// Cleared first, so a failed request leaves the list empty rather than outdated. The windows are
// copied before the wipe, which frees the reply they lie in.
void X11Windows::readClientList() {
    clientList_.clear();
    xcb_ewmh_get_windows_reply_t list{};
    if (xcb_ewmh_get_client_list_reply(&ewmh_, xcb_ewmh_get_client_list(&ewmh_, screen_), &list,
                                       nullptr) != 0) {
        clientList_.assign(list.windows, list.windows + list.windows_len);
        xcb_ewmh_get_windows_reply_wipe(&list);
    }
}

std::vector<WindowId> X11Windows::applicationWindows() {
    // Read again only when it changed: a new launch alone costs no round trip to the server.
    if (clientListChanged_) {
        readClientList();
        clientListChanged_ = false;
    }
    // One window can be in several sources: {5, 9}, {12} and {9, 12} become 5, 9, 12. Sorting puts
    // equal ids side by side for unique(), and the binary search below needs the order as well.
    std::vector<xcb_window_t> windows(mappedOnRoot_.begin(), mappedOnRoot_.end());
    windows.insert(windows.end(), framed_.begin(), framed_.end());
    windows.insert(windows.end(), clientList_.begin(), clientList_.end());
    std::sort(windows.begin(), windows.end());
    windows.erase(std::unique(windows.begin(), windows.end()), windows.end());
    // A window that is gone may give its number to a new one of another program.
    std::erase_if(pids_, [&windows](const auto& entry) {
        return !std::binary_search(windows.begin(), windows.end(), entry.first);
    });
    return {windows.begin(), windows.end()};
}

// Tries the window's own _NET_WM_PID first, then asks the server which client made it. The answer
// is kept until applicationWindows() no longer lists the window.
std::optional<pid_t> X11Windows::windowPid(WindowId id) {
    const auto window = static_cast<xcb_window_t>(id);
    const auto known = pids_.find(window);
    if (known != pids_.end()) {
        return known->second;
    }
    std::uint32_t pid = 0;
    std::optional<pid_t> found;
    if (xcb_ewmh_get_wm_pid_reply(&ewmh_, xcb_ewmh_get_wm_pid(&ewmh_, window), &pid, nullptr) !=
            0 &&
        pid > 1) {
        found = static_cast<pid_t>(pid);
    } else if (clientPidsAreOurs_) {
        // Xt, Motif and plain Xlib programs set no _NET_WM_PID. The window listed is the
        // client's own, so its id names the client that made it.
        found = clientPid(window);
    }
    // A missing pid is remembered too, so such a window costs its round trips only once while it
    // stays listed.
    pids_.emplace(window, found);
    return found;
}

// Any id from a client's range identifies that client: the constructor passes the base of its own
// range, windowPid() a window.
std::optional<pid_t> X11Windows::clientPid(std::uint32_t resource) {
    const auto* extension = xcb_get_extension_data(connection_, &xcb_res_id);
    // The prefetch in the constructor normally has this answer ready. Without the extension the
    // request must not be sent.
    if (extension == nullptr || extension->present == 0) {
        return std::nullopt;
    }
    const xcb_res_client_id_spec_t spec{resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    // A server older than X-Resource 1.2 refuses the request: no reply, no pid.
    const XcbReply<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(
        connection_, xcb_res_query_client_ids(connection_, 1, &spec), nullptr));
    return reply ? LocalClientPid(*reply) : std::nullopt;
}

void X11Windows::iconify(WindowId id) {
    const auto window = static_cast<xcb_window_t>(id);
    // Only the first call for a window selects its property changes, which readEvents() needs to
    // hear of WM_STATE. An event mask belongs to the client that sets it, so the program's own
    // selection is untouched.
    if (iconified_.insert(window).second) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    }
    // The way ICCCM lays down for asking a window manager to iconify: a WM_CHANGE_STATE message
    // about the window, sent to the root. The mask below brings it to the window manager, which
    // holds substructure redirection there.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    // Items of 32 bits, which is why the state goes into data32.
    message.format = 32;
    message.window = window;
    message.type = changeState_;
    message.data.data32[0] = XCB_ICCCM_WM_STATE_ICONIC;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

// Looks at the state as it is now, not at each change. Iconifying changes WM_STATE as well, but to
// Iconic (3), which is passed over; only Normal (1) counts as shown.
std::vector<WindowId> X11Windows::shownAgain() {
    std::vector<xcb_window_t> changed(stateChanged_.begin(), stateChanged_.end());
    stateChanged_.clear();
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const auto window : changed) {
        // Asks for a single 32-bit unit, the state itself, and sends all requests before any
        // answer is awaited.
        cookies.push_back(xcb_get_property(connection_, 0, window, wmState_, wmState_, 0, 1));
    }
    std::vector<WindowId> shown;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(connection_, cookies[i], nullptr));
        // A window that has gone gives no reply, and a property that is missing or of another type
        // gives no bytes. The length check must come before the value is read.
        if (reply && xcb_get_property_value_length(reply.get()) >= 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) ==
                XCB_ICCCM_WM_STATE_NORMAL) {
            shown.push_back(changed[i]);
        }
    }
    return shown;
}

} // namespace lunavel
