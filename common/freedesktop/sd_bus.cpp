// SPDX-License-Identifier: GPL-3.0-or-later
#include "sd_bus.h"

#include <cstring>
#include <dlfcn.h>
#include <optional>

namespace lunavel {
namespace {

// The signature comes from the member passed as `function`; dlsym knows only names, so each
// declaration in SdBusCalls must match the library's own.
template <typename Function> bool Bind(void* library, const char* name, Function& function) {
    void* symbol = ::dlsym(library, name);
    // Copies the pointer's bytes because C++ supports a cast from an object pointer to a function
    // pointer only conditionally.
    std::memcpy(&function, &symbol, sizeof function);
    return function != nullptr;
}

std::optional<SdBusCalls> LoadSdBus() {
    // RTLD_NOW resolves the library's undefined symbols here, so a missing one fails the load and
    // not a later call.
    void* library = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    SdBusCalls c;
    // The chain stops at the first name not found and the whole table is dropped, so callers need
    // not test single members. A member added to SdBusCalls needs its Bind here, or it stays null.
    if (Bind(library, "sd_bus_open_user", c.openUser) &&
        Bind(library, "sd_bus_close_unref", c.closeUnref) &&
        Bind(library, "sd_bus_flush_close_unref", c.flushCloseUnref) &&
        Bind(library, "sd_bus_set_method_call_timeout", c.setMethodCallTimeout) &&
        Bind(library, "sd_bus_get_fd", c.getFd) && Bind(library, "sd_bus_flush", c.flush) &&
        Bind(library, "sd_bus_process", c.process) && Bind(library, "sd_bus_wait", c.wait) &&
        Bind(library, "sd_bus_message_new_method_call", c.newMethodCall) &&
        Bind(library, "sd_bus_message_append", c.append) &&
        Bind(library, "sd_bus_message_append_strv", c.appendStrv) &&
        Bind(library, "sd_bus_message_open_container", c.openContainer) &&
        Bind(library, "sd_bus_message_close_container", c.closeContainer) &&
        Bind(library, "sd_bus_message_read", c.read) &&
        Bind(library, "sd_bus_message_unref", c.unrefMessage) &&
        Bind(library, "sd_bus_message_get_error", c.error) &&
        Bind(library, "sd_bus_call_async", c.callAsync) &&
        Bind(library, "sd_bus_call_method", c.callMethod) &&
        Bind(library, "sd_bus_call_method_async", c.callMethodAsync) &&
        Bind(library, "sd_bus_get_property_string", c.getPropertyString) &&
        Bind(library, "sd_bus_add_match_async", c.addMatchAsync) &&
        Bind(library, "sd_bus_error_free", c.freeError) &&
        Bind(library, "sd_journal_print", c.journalPrint)) {
        return c;
    }
    ::dlclose(library);
    return std::nullopt;
}

} // namespace

const SdBusCalls* SdBus() {
    // Loaded once per process, at the first call.
    static const std::optional<SdBusCalls> calls = LoadSdBus();
    // Points into the static, so callers may keep it. A failed load is kept too: later calls give
    // null without another try.
    return calls ? &*calls : nullptr;
}

SdBusPointer OpenUserBus() {
    const auto* calls = SdBus();
    sd_bus* bus = nullptr;
    if (calls == nullptr || calls->openUser(&bus) < 0) {
        // unique_ptr skips its deleter for a null pointer, so the closer may hold null `calls`
        // here.
        return SdBusPointer(nullptr, SdBusCloser{calls});
    }
    return SdBusPointer(bus, SdBusCloser{calls});
}

} // namespace lunavel
