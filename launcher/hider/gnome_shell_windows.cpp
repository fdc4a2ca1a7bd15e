// SPDX-License-Identifier: GPL-3.0-or-later
#include "gnome_shell_windows.h"

#include "app_id_match.h"
#include "gnome_shell_forms.h"

#include <syslog.h>
#include <utility>

namespace lunavel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kObjectPath = "/org/example/Lunavel/WindowHider";
constexpr const char* kInterface = "org.example.Lunavel.WindowHider";
// sd-bus takes timeouts in microseconds: 10s becomes 10000000.
constexpr auto kCallTimeout = std::chrono::microseconds(10s);
// The extension answers within milliseconds.
constexpr auto kAnswersWait = 1s;

const std::string& BusName() {
    static const std::string name(kWindowHiderBusName);
    return name;
}

// The pointer is the `this` that ask() and send() register with the bus, so the object must stay
// at one address for as long as the bus can call back.
GnomeShellWindows& Of(void* data) {
    return *static_cast<GnomeShellWindows*>(data);
}

// The signal carries the name, its old owner and its new one. An empty new owner means that the
// name was given up. The strings belong to the message and are not freed here.
int OnNameOwnerChanged(sd_bus_message* signal, void* data, sd_bus_error* /*error*/) {
    const char* name = nullptr;
    const char* before = nullptr;
    const char* now = nullptr;
    if (SdBus()->read(signal, "sss", &name, &before, &now) >= 0 && name == BusName()) {
        Of(data).nameOwned(now != nullptr && now[0] != '\0');
    }
    return 0;
}

// A call that times out also ends here, with an error reply made by sd-bus, so the count of
// awaited answers falls in that case too.
int OnAnswer(sd_bus_message* reply, void* data, sd_bus_error* /*error*/) {
    Of(data).answered(SdBus()->error(reply));
    return 0;
}

} // namespace

// The result is never null. When the bus or the first question fails, the object stays usable in
// the state Gone, without a bus, and launched() then only writes to the journal.
std::unique_ptr<GnomeShellWindows> GnomeShellWindows::Connect(Clock::duration nameWait) {
    std::unique_ptr<GnomeShellWindows> shell(new GnomeShellWindows(OpenUserBus(), nameWait));
    if (!shell->ask()) {
        shell->bus_.reset();
        shell->extension_ = Extension::Gone;
    }
    return shell;
}

GnomeShellWindows::GnomeShellWindows(SdBusPointer bus, Clock::duration nameWait)
    : bus_(std::move(bus)), nameWait_(nameWait) {}

GnomeShellWindows::~GnomeShellWindows() {
    // A watch that ends before the extension came has shown its programs.
    if (extension_ != Extension::Ready) {
        giveUp();
    }
    const auto until = Clock::now() + kAnswersWait;
    // Each pass handles at most one event. A positive result means there may be more, so the loop
    // goes on at once; zero means nothing is pending, so it sleeps for what is left of the second.
    while (bus_ && awaited_ > 0) {
        const auto& calls = *bus_.get_deleter().calls;
        const int processed = calls.process(bus_.get(), nullptr);
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
        // This check must come before the wait: a negative remainder cast to an unsigned value
        // would become an enormous timeout.
        if (processed < 0 || left.count() <= 0) {
            break;
        }
        if (processed == 0) {
            calls.wait(bus_.get(), static_cast<std::uint64_t>(left.count()));
        }
    }
}

bool GnomeShellWindows::ask() {
    if (!bus_) {
        return false;
    }
    const auto& calls = *bus_.get_deleter().calls;
    // Listening first, then asking, so that a name taken in between is not missed. The answer is
    // waited for: it decides whether the hider needs the X display.
    const std::string match = "type='signal',sender='org.freedesktop.DBus',"
                              "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                              BusName() + "'";
    if (calls.addMatchAsync(bus_.get(), nullptr, match.c_str(), OnNameOwnerChanged, nullptr, this) <
        0) {
        return false;
    }
    SdBusError error(calls);
    SdBusMessage reply(calls);
    int owned = 0;
    if (calls.callMethod(bus_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                         "org.freedesktop.DBus", "NameHasOwner", error.get(), reply.out(), "s",
                         BusName().c_str()) < 0 ||
        calls.read(reply.get(), "b", &owned) < 0) {
        return false;
    }
    // This moves the state on from Unknown, to Ready or to Absent.
    nameOwned(owned != 0);
    return true;
}

int GnomeShellWindows::fd() const {
    // poll() skips a descriptor of -1.
    return bus_ ? bus_.get_deleter().calls->getFd(bus_.get()) : -1;
}

bool GnomeShellWindows::readEvents() {
    // Taken before the bus is read, while the deadline is checked only afterwards: a name that
    // arrives in the same pass as the deadline still makes the extension Ready, and the waiting
    // programs are sent rather than given up.
    const auto now = Clock::now();
    while (bus_) {
        const int processed = bus_.get_deleter().calls->process(bus_.get(), nullptr);
        if (processed < 0) {
            // Dropping the bus also ends this loop, and keeps send(), flush() and the destructor
            // from using it again.
            bus_.reset();
            giveUp();
        } else if (processed == 0) {
            break;
        }
    }
    if (extension_ == Extension::Ready) {
        // The exchange empties the list as it is read, so each waiting program is sent once.
        for (const auto& request : std::exchange(waiting_, {})) {
            send(request);
        }
    } else if (waitEnds_ && now >= *waitEnds_) {
        giveUp();
    }
    // The extension's windows are its own: none for the hider to look at.
    return false;
}

void GnomeShellWindows::flush() {
    if (bus_) {
        bus_.get_deleter().calls->flush(bus_.get());
    }
}

void GnomeShellWindows::launched(const HideRequest& request) {
    if (!request.hide) {
        return;
    }
    switch (extension_) {
    case Extension::Ready:
        send(request);
        return;
    case Extension::Unknown:
    case Extension::Absent:
        // Only until the end of the wait that the first hidden program starts.
        waiting_.push_back(request);
        // Later programs do not extend the wait. With a nameWait_ of 30s, programs at 0s and 20s
        // both wait until 30s.
        waitEnds_ = waitEnds_.value_or(Clock::now() + nameWait_);
        return;
    case Extension::Gone:
        tellMissing();
        return;
    }
}

// There is no deadline either while the extension is absent but no hidden program has been
// launched.
std::optional<GnomeShellWindows::Clock::time_point> GnomeShellWindows::wakeUpAt() const {
    return extension_ == Extension::Ready || extension_ == Extension::Gone ? std::nullopt
                                                                           : waitEnds_;
}

void GnomeShellWindows::nameOwned(bool owned) {
    // Gone is final: a name that appears later is ignored. From Ready, losing the name leads back
    // to Absent, so later programs queue again and start a new wait.
    if (extension_ == Extension::Gone) {
        return;
    }
    extension_ = owned ? Extension::Ready : Extension::Absent;
    if (owned) {
        waitEnds_.reset();
    }
}

void GnomeShellWindows::answered(const sd_bus_error* error) {
    --awaited_;
    // Order matters: toldRefusal_ is set only when there is an error, so a successful answer does
    // not use up the single message.
    if (error == nullptr || std::exchange(toldRefusal_, true)) {
        return;
    }
    tellJournal(std::string("GNOME Shell's Lunavel window hider refused to hide a program: ") +
                (error->message != nullptr ? error->message
                 : error->name != nullptr  ? error->name
                                           : "no reason given"));
}

void GnomeShellWindows::send(const HideRequest& request) {
    if (!bus_) {
        return;
    }
    const auto& calls = *bus_.get_deleter().calls;
    // appIds holds pointers into these strings, so names must stay alive and unchanged until
    // appendStrv has run.
    auto names = AppIdsOfLaunch(request);
    std::vector<char*> appIds;
    for (auto& name : names) {
        appIds.push_back(name.data());
    }
    // appendStrv finds the end of the array by this null pointer.
    appIds.push_back(nullptr);
    SdBusMessage message(calls);
    // The first negative result passes through the steps below, which are then skipped, so a
    // half-built message is never sent.
    int result = calls.newMethodCall(bus_.get(), message.out(), BusName().c_str(), kObjectPath,
                                     kInterface, "HideNewWindows");
    result = result < 0 ? result
                        : calls.append(message.get(), "u", static_cast<std::uint32_t>(request.pid));
    result = result < 0 ? result : calls.appendStrv(message.get(), appIds.data());
    // The answer matters only when it refuses; it is read with the next events.
    result = result < 0 ? result
                        : calls.callAsync(bus_.get(), nullptr, message.get(), OnAnswer, this,
                                          kCallTimeout.count());
    if (result >= 0) {
        // Only calls that were really queued are counted, since the destructor waits for an answer
        // to each. The flush sends the call now instead of at the next pass over the events.
        ++awaited_;
        calls.flush(bus_.get());
    }
}

void GnomeShellWindows::giveUp() {
    extension_ = Extension::Gone;
    waitEnds_.reset();
    // Silent when no hidden program was waiting; launched() tells the journal itself if one comes
    // later.
    if (!waiting_.empty()) {
        waiting_.clear();
        tellMissing();
    }
}

void GnomeShellWindows::tellMissing() {
    if (!std::exchange(toldMissing_, true)) {
        tellJournal("GNOME Shell's Lunavel window hider (" + BusName() +
                    ") is not running: hidden items open as usual");
    }
}

void GnomeShellWindows::tellJournal(const std::string& line) {
    if (const auto* calls = SdBus()) {
        // The line can hold text from the extension's error, so it goes in as an argument of "%s",
        // where a percent sign stays plain text. syslog is the fallback when libsystemd is
        // unavailable or the journal call fails.
        if (calls->journalPrint(LOG_NOTICE, "%s", line.c_str()) >= 0) {
            return;
        }
    }
    ::syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
}

} // namespace lunavel
