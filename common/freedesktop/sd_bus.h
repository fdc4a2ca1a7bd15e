// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>

// sd-bus's types, used only through pointers: its header is not needed to call it.
struct sd_bus;
struct sd_bus_message;
struct sd_bus_slot;
struct sd_bus_error {
    const char* name;
    const char* message;
    int needsFree;
};

namespace lunavel {

using SdBusHandler = int (*)(sd_bus_message*, void*, sd_bus_error*);

// The calls of libsystemd that Lunavel makes, loaded with dlopen at the first use and never
// unloaded. Linked, the library would bring six more into every login, also where nothing calls
// it.
struct SdBusCalls {
    int (*openUser)(sd_bus**) = nullptr;
    // Closes without flushing, which could wait for a silent bus.
    sd_bus* (*closeUnref)(sd_bus*) = nullptr;
    sd_bus* (*flushCloseUnref)(sd_bus*) = nullptr;
    int (*setMethodCallTimeout)(sd_bus*, std::uint64_t) = nullptr;
    int (*getFd)(sd_bus*) = nullptr;
    int (*flush)(sd_bus*) = nullptr;
    int (*process)(sd_bus*, sd_bus_message**) = nullptr;
    int (*wait)(sd_bus*, std::uint64_t) = nullptr;
    int (*newMethodCall)(sd_bus*, sd_bus_message**, const char*, const char*, const char*,
                         const char*) = nullptr;
    int (*append)(sd_bus_message*, const char*, ...) = nullptr;
    int (*appendStrv)(sd_bus_message*, char**) = nullptr;
    int (*openContainer)(sd_bus_message*, char, const char*) = nullptr;
    int (*closeContainer)(sd_bus_message*) = nullptr;
    int (*read)(sd_bus_message*, const char*, ...) = nullptr;
    sd_bus_message* (*unrefMessage)(sd_bus_message*) = nullptr;
    const sd_bus_error* (*error)(sd_bus_message*) = nullptr;
    int (*callAsync)(sd_bus*, sd_bus_slot**, sd_bus_message*, SdBusHandler, void*,
                     std::uint64_t) = nullptr;
    int (*callMethod)(sd_bus*, const char*, const char*, const char*, const char*, sd_bus_error*,
                      sd_bus_message**, const char*, ...) = nullptr;
    int (*callMethodAsync)(sd_bus*, sd_bus_slot**, const char*, const char*, const char*,
                           const char*, SdBusHandler, void*, const char*, ...) = nullptr;
    int (*getPropertyString)(sd_bus*, const char*, const char*, const char*, const char*,
                             sd_bus_error*, char**) = nullptr;
    int (*addMatchAsync)(sd_bus*, sd_bus_slot**, const char*, SdBusHandler, SdBusHandler,
                         void*) = nullptr;
    void (*freeError)(sd_bus_error*) = nullptr;
    int (*journalPrint)(int, const char*, ...) = nullptr;
};

// Nothing when libsystemd.so.0 cannot be loaded, or lacks a call.
const SdBusCalls* SdBus();

// A connection that flushes what it sends, then closes, on every path.
struct SdBusCloser {
    const SdBusCalls* calls = nullptr;
    void operator()(sd_bus* bus) const { calls->flushCloseUnref(bus); }
};
using SdBusPointer = std::unique_ptr<sd_bus, SdBusCloser>;

// The user's session bus (DBUS_SESSION_BUS_ADDRESS, else the runtime folder's); nothing when
// libsystemd cannot be loaded or no bus answers.
SdBusPointer OpenUserBus();

// A message freed on every path.
class SdBusMessage {
public:
    explicit SdBusMessage(const SdBusCalls& calls) : calls_(calls) {}
    ~SdBusMessage() {
        if (message_ != nullptr) {
            calls_.unrefMessage(message_);
        }
    }
    SdBusMessage(const SdBusMessage&) = delete;
    SdBusMessage& operator=(const SdBusMessage&) = delete;
    sd_bus_message** out() { return &message_; }
    sd_bus_message* get() const { return message_; }

private:
    const SdBusCalls& calls_;
    sd_bus_message* message_ = nullptr;
};

// An error that a synchronous call may fill, freed on every path.
class SdBusError {
public:
    explicit SdBusError(const SdBusCalls& calls) : calls_(calls) {}
    ~SdBusError() { calls_.freeError(&error_); }
    SdBusError(const SdBusError&) = delete;
    SdBusError& operator=(const SdBusError&) = delete;
    sd_bus_error* get() { return &error_; }

private:
    const SdBusCalls& calls_;
    sd_bus_error error_{nullptr, nullptr, 0};
};

} // namespace lunavel
