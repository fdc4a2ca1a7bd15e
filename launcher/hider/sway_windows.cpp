// SPDX-License-Identifier: GPL-3.0-or-later
#include "sway_windows.h"

#include "json_reader.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace lunavel {
namespace {

// The shells of application windows: a Wayland program's, and an X11 program's under Xwayland,
// which sway cannot minimise either.
constexpr std::string_view kShells[] = {"xdg_shell", "xwayland"};

std::optional<std::int64_t> Integer(const JsonValue& object, std::string_view name) {
    const auto* member = object.member(name);
    return member != nullptr ? member->integer() : std::nullopt;
}

std::string_view Text(const JsonValue& object, std::string_view name) {
    const auto* member = object.member(name);
    return member != nullptr ? member->string().value_or("") : "";
}

std::optional<WindowId> ContainerId(const JsonValue& container) {
    const auto id = Integer(container, "id");
    return id && *id > 0 ? std::optional(static_cast<WindowId>(*id)) : std::nullopt;
}

bool Succeeded(const std::optional<std::string>& reply) {
    const auto parsed = reply ? ParseJson(*reply) : std::nullopt;
    const auto* success = parsed ? parsed->member("success") : nullptr;
    return success != nullptr && success->boolean() == true;
}

} // namespace

std::unique_ptr<SwayWindows> SwayWindows::Connect(const WaylandConnection& wayland) {
    auto ipc = SwayIpc::Connect(wayland);
    if (!ipc) {
        return nullptr;
    }
    std::unique_ptr<SwayWindows> windows(new SwayWindows(std::move(*ipc)));
    // Subscribed before the tree is read, so that no window falls between them.
    if (!Succeeded(windows->ipc_.request(SwayRequest::Subscribe, R"(["window"])")) ||
        !windows->readTree()) {
        return nullptr;
    }
    return windows;
}

bool SwayWindows::readTree() {
    // The windows open now, among which may be one that the program mapped before the hider
    // started.
    const auto reply = ipc_.request(SwayRequest::GetTree, "");
    const auto tree = reply ? ParseJson(*reply) : std::nullopt;
    if (!tree) {
        return false;
    }
    addWindows(*tree);
    return true;
}

void SwayWindows::addWindows(const JsonValue& node) {
    add(node);
    for (const char* children : {"nodes", "floating_nodes"}) {
        if (const auto* list = node.member(children)) {
            for (const auto& child : list->items()) {
                addWindows(child);
            }
        }
    }
}

bool SwayWindows::add(const JsonValue& container) {
    const auto id = ContainerId(container);
    const auto pid = Integer(container, "pid");
    if (!id || !pid || *pid <= 1 ||
        std::ranges::find(kShells, Text(container, "shell")) == std::end(kShells)) {
        return false;
    }
    return windows_.try_emplace(*id, Window{static_cast<pid_t>(*pid)}).second;
}

bool SwayWindows::readEvents() {
    if (!ipc_.receive()) {
        broken_ = true;
    }
    while (const auto message = ipc_.take()) {
        // The others are the replies to the commands.
        if (message->type != kSwayWindowEvent) {
            continue;
        }
        if (const auto event = ParseJson(message->payload)) {
            windowEvent(*event);
        }
    }
    return std::exchange(news_, false);
}

void SwayWindows::windowEvent(const JsonValue& event) {
    const auto* container = event.member("container");
    const auto id = container != nullptr ? ContainerId(*container) : std::nullopt;
    if (!id) {
        return;
    }
    const auto change = Text(event, "change");
    if (change == "new") {
        news_ = add(*container) || news_;
    } else if (change == "close") {
        windows_.erase(*id);
        iconified_.erase(*id);
        shownAgain_.erase(*id);
    } else if (iconified_.contains(*id)) {
        const auto* visible = container->member("visible");
        if (const auto told = visible != nullptr ? visible->boolean() : std::nullopt) {
            visibilityTold(*id, *told);
        }
    }
}

void SwayWindows::visibilityTold(WindowId window, bool visible) {
    auto& told = windows_.at(window);
    if (!visible) {
        told.hidden = true;
    } else if (told.hidden) {
        // Visible again after sway had put it in the scratchpad: the program showed it, as a
        // program may through sway's IPC.
        told.hidden = false;
        shownAgain_.insert(window);
        news_ = true;
    }
}

std::vector<WindowId> SwayWindows::applicationWindows() {
    std::vector<WindowId> ids;
    for (const auto& [id, window] : windows_) {
        ids.push_back(id);
    }
    return ids;
}

std::optional<pid_t> SwayWindows::windowPid(WindowId window) {
    const auto found = windows_.find(window);
    return found != windows_.end() ? std::optional(found->second.pid) : std::nullopt;
}

void SwayWindows::iconify(WindowId window) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return;
    }
    found->second.hidden = false;
    iconified_.insert(window);
    if (!ipc_.send(SwayRequest::RunCommand,
                   "[con_id=" + std::to_string(window) + "] move scratchpad")) {
        broken_ = true;
    }
}

std::vector<WindowId> SwayWindows::shownAgain() {
    return TakeAll(shownAgain_);
}

} // namespace lunavel
