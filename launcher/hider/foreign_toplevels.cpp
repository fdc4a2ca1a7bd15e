// SPDX-License-Identifier: GPL-3.0-or-later
#include "foreign_toplevels.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <span>
#include <utility>

namespace lunavel {
namespace {

// The version whose events the listeners below handle.
constexpr std::uint32_t kNewestVersion = 3;

// Fills the listener slots of events that nothing here uses; libwayland aborts when an event
// arrives whose slot is null.
template <typename... Args> void Ignore(void* /*data*/, Args... /*args*/) {}

ForeignToplevels::Toplevel& ToplevelOf(void* data) {
    return *static_cast<ForeignToplevels::Toplevel*>(data);
}

void AppId(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* appId) {
    // Copied into a string, since the text belongs to the event and is gone once the callback
    // returns.
    ToplevelOf(data).appId = appId;
}

// Each event carries the whole set of states, so a missing minimised entry means that the toplevel
// is not minimised. The array size is in bytes: 8 bytes hold two states.
void State(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, wl_array* states) {
    const auto* first = static_cast<const std::uint32_t*>(states->data);
    const std::span<const std::uint32_t> told(first, states->size / sizeof(std::uint32_t));
    auto& toplevel = ToplevelOf(data);
    toplevel.owner->stateChanged(
        toplevel, std::ranges::find(told, static_cast<std::uint32_t>(
                                              ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED)) !=
                      told.end());
}

void Done(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/) {
    auto& toplevel = ToplevelOf(data);
    toplevel.owner->toplevelDone(toplevel);
}

void Closed(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/) {
    auto& toplevel = ToplevelOf(data);
    toplevel.owner->toplevelClosed(toplevel);
}

// Filled by position, so the entries must keep the order in which the protocol declares its
// events.
constexpr zwlr_foreign_toplevel_handle_v1_listener kToplevelListener{
    Ignore<zwlr_foreign_toplevel_handle_v1*, const char*>, // title
    AppId,
    Ignore<zwlr_foreign_toplevel_handle_v1*, wl_output*>, // output_enter
    Ignore<zwlr_foreign_toplevel_handle_v1*, wl_output*>, // output_leave
    State,
    Done,
    Closed,
    Ignore<zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*>, // parent
};

void NewToplevel(void* data, zwlr_foreign_toplevel_manager_v1* /*manager*/,
                 zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<ForeignToplevels*>(data)->add(handle);
}

constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{
    NewToplevel,
    Ignore<zwlr_foreign_toplevel_manager_v1*>, // finished
};

// Rounds up, so that 0.4 ms left waits 1 ms instead of polling repeatedly with 0. A moment already
// past gives 0, because poll() takes a negative timeout as no limit.
int MillisecondsUntil(ForeignToplevels::Clock::time_point moment) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(moment - ForeignToplevels::Clock::now())
            .count();
    return static_cast<int>(std::clamp<decltype(left)>(left, 0, INT_MAX));
}

} // namespace

std::unique_ptr<ForeignToplevels>
ForeignToplevels::Bind(std::unique_ptr<WaylandConnection> connection) {
    const auto offered = connection->global(kForeignToplevelManager);
    if (!offered) {
        return nullptr;
    }
    // Binding above the offered version is a protocol error, so the lower of the two counts: an
    // offer of 2 binds 2, an offer of 5 binds 3.
    auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
        connection->registry(), offered->name, &zwlr_foreign_toplevel_manager_v1_interface,
        std::min(offered->version, kNewestVersion)));
    std::unique_ptr<ForeignToplevels> toplevels(
        new ForeignToplevels(std::move(connection), manager));
    // Must come before the roundtrip: events for a proxy without a listener are dropped, and the
    // toplevels already open would be missed.
    zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManagerListener, toplevels.get());
    // The toplevels open now count as there before any launch.
    if (!toplevels->connection_->roundtrip()) {
        return nullptr;
    }
    return toplevels;
}

ForeignToplevels::ForeignToplevels(std::unique_ptr<WaylandConnection> connection,
                                   zwlr_foreign_toplevel_manager_v1* manager)
    : connection_(std::move(connection)), manager_(manager) {}

ForeignToplevels::~ForeignToplevels() {
    for (const auto& [id, toplevel] : toplevels_) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    zwlr_foreign_toplevel_manager_v1_stop(manager_);
    zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    connection_->flush();
}

void ForeignToplevels::add(zwlr_foreign_toplevel_handle_v1* handle) {
    // On the heap because the listener keeps its raw address, which stays the same when the
    // pointer moves into the map.
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->owner = this;
    // Ids start at 1 and are not reused; they double as the arrival number that windowName()
    // gives.
    toplevel->id = ++arrivals_;
    toplevel->handle = handle;
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
    toplevels_.emplace(toplevel->id, std::move(toplevel));
}

// Acts only on toplevels passed to iconify(). A minimised state answers the request; a later state
// without it marks the window as shown again, and news_ makes the hider look.
void ForeignToplevels::stateChanged(Toplevel& toplevel, bool minimised) {
    const bool wasMinimised = std::exchange(toplevel.minimised, minimised);
    if (!iconified_.contains(toplevel.id)) {
        return;
    }
    if (minimised) {
        unanswered_.erase(toplevel.id);
    } else if (wasMinimised) {
        shownAgain_.insert(toplevel.id);
        news_ = true;
    }
}

// Only the first done is news. The compositor also sends one after later changes, such as a new
// title, which need no new look.
void ForeignToplevels::toplevelDone(Toplevel& toplevel) {
    if (!toplevel.told) {
        toplevel.told = true;
        news_ = true;
    }
}

void ForeignToplevels::toplevelClosed(Toplevel& toplevel) {
    // Copied first, since the last erase frees the toplevel behind the reference. Clearing
    // unanswered_ keeps a window that closed before answering from counting as an ignored request.
    const auto id = toplevel.id;
    zwlr_foreign_toplevel_handle_v1_destroy(toplevel.handle);
    iconified_.erase(id);
    unanswered_.erase(id);
    shownAgain_.erase(id);
    toplevels_.erase(id);
}

bool ForeignToplevels::readEvents() {
    connection_->dispatch();
    return std::exchange(news_, false);
}

std::vector<WindowId> ForeignToplevels::applicationWindows() {
    return ToldWindows(toplevels_);
}

std::optional<NamedWindow> ForeignToplevels::windowName(WindowId window) {
    const auto found = toplevels_.find(window);
    if (found == toplevels_.end()) {
        return std::nullopt;
    }
    return NamedWindow{found->second->appId, found->second->id};
}

void ForeignToplevels::iconify(WindowId window) {
    const auto found = toplevels_.find(window);
    if (found == toplevels_.end()) {
        return;
    }
    iconified_.insert(window);
    const auto now = Clock::now();
    unanswered_.try_emplace(window, now);
    lastRequest_ = now;
    zwlr_foreign_toplevel_handle_v1_set_minimized(found->second->handle);
}

std::vector<WindowId> ForeignToplevels::shownAgain() {
    return TakeAll(shownAgain_);
}

bool ForeignToplevels::ignoredRequests(Clock::duration answerTime) {
    if (!lastRequest_) {
        return false;
    }
    // Counted from the last request: with 500 ms allowed and 200 ms gone, up to 300 ms remain.
    // Each wait dispatches state events, which empty unanswered_ through stateChanged(); a failed
    // wait leaves the rest as ignored.
    const auto until = *lastRequest_ + answerTime;
    while (!unanswered_.empty() && Clock::now() < until && waitForAnswers(until)) {
    }
    return !unanswered_.empty();
}

bool ForeignToplevels::waitForAnswers(Clock::time_point until) {
    // Otherwise the requests could still sit in the buffer while poll() waits for their answers.
    connection_->flush();
    pollfd entry{fd(), POLLIN, 0};
    if (::poll(&entry, 1, MillisecondsUntil(until)) < 0 && errno != EINTR) {
        return false;
    }
    return connection_->dispatch();
}

} // namespace lunavel
