// SPDX-License-Identifier: GPL-3.0-or-later
// Each launched program in a systemd scope of its own, as the desktops' own launchers do: in the
// launcher's unit, the end of the session or a restart of that unit would stop every program at
// once and kill those still saving after a few seconds.
#include "scopes.h"

#include "file_io.h"
#include "sd_bus.h"
#include "system_services.h"
#include "text.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/random.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace lunavel {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kScopePrefix = "app-lunavel-";
constexpr std::string_view kScopeSuffix = ".scope";
// systemd refuses longer unit names.
constexpr std::size_t kMaxUnitName = 255;

// The manager's answer for a process that no longer runs.
constexpr std::string_view kEnded = "org.freedesktop.DBus.Error.UnixProcessIdUnknown";

// A file of /proc, whose size stat does not tell.
std::string ReadProcFile(const char* path) {
    const UniqueFd file(::open(path, O_RDONLY | O_CLOEXEC));
    std::string text;
    char buffer[4096];
    while (file.valid() && text.size() < 64 * 1024) {
        const auto got = ::read(file.get(), buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

std::string RandomHex() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // Early in boot: unique is enough, the name need not be secret.
        static std::uint64_t count = 0;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        value = (static_cast<std::uint64_t>(now.tv_sec) << 32) ^
                static_cast<std::uint64_t>(now.tv_nsec) ^ (++count << 48) ^
                static_cast<std::uint64_t>(::getpid());
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

bool KeptInUnitName(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == ':' || byte == '_' || byte == '.';
}

} // namespace

bool IsBelowUserManager(std::string_view procCgroup, uid_t uid) {
    const auto manager = "/user@" + std::to_string(uid) + ".service/";
    for (const auto line : SplitOn(procCgroup, '\n')) {
        // hierarchy:controllers:path
        const auto controllers = line.find(':');
        const auto path = controllers == std::string_view::npos ? std::string_view::npos
                                                                : line.find(':', controllers + 1);
        if (path != std::string_view::npos &&
            line.substr(path + 1).find(manager) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string ScopeUnitName(std::string_view id, std::string_view random) {
    const auto room = kMaxUnitName - kScopePrefix.size() - 1 - random.size() - kScopeSuffix.size();
    std::string escaped;
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        char written[5] = {c, '\0'};
        if (!KeptInUnitName(byte)) {
            std::snprintf(written, sizeof written, "\\x%02x", byte);
        }
        // A long ID is cut, never a character's escape.
        if (escaped.size() + std::strlen(written) > room) {
            break;
        }
        escaped += written;
    }
    return std::string(kScopePrefix) + escaped + "-" + std::string(random) +
           std::string(kScopeSuffix);
}

std::string ScopeId(const std::filesystem::path& item) {
    auto id = ApplicationId(item).value_or(item.filename().string());
    constexpr std::string_view kEntry = ".desktop";
    if (id.ends_with(kEntry)) {
        id.resize(id.size() - kEntry.size());
    }
    return id;
}

struct ProgramScopes::Session {
    // A scope asked for while the connection was still being opened.
    struct Pending {
        pid_t program;
        std::string unit;
        std::string description;
    };

    const SdBusCalls* calls = nullptr;
    sd_bus* bus = nullptr;
    int awaited = 0;
    // The first failure; no request goes out after it.
    std::string failure;

    std::vector<Pending> pending;
    std::atomic<bool> opened = false;
    // Loading libsystemd costs as much as starting a program: it is done beside the first
    // launches, and what the opening sets is read only once it has been joined. Last, so that it
    // starts once every other member is there.
    std::thread opening;

    Session() : opening([this] { Open(); }) {}
    ~Session() {
        if (opening.joinable()) {
            opening.join();
        }
        if (bus != nullptr) {
            calls->closeUnref(bus);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Fail(std::string why) {
        if (failure.empty()) {
            failure = std::move(why);
        }
    }
    void Open();
    // Waits for the opening, then sends what waited for it. False when there is no connection.
    bool Join();
    bool Request(pid_t program, const std::string& unit, const std::string& description);
    void Exchange();
    static int OnAnswer(sd_bus_message* answer, void* session, sd_bus_error* unused);
};

int ProgramScopes::Session::OnAnswer(sd_bus_message* answer, void* session, sd_bus_error*) {
    auto& asked = *static_cast<Session*>(session);
    --asked.awaited;
    const sd_bus_error* error = asked.calls->error(answer);
    // A program that ended at once, as one that hands its work to another process does, has
    // nothing left to move: the session itself has not failed.
    if (error != nullptr && error->name != nullptr && std::string_view(error->name) == kEnded) {
        return 0;
    }
    if (error != nullptr) {
        asked.Fail(std::string("the user manager refused a scope: ") +
                   (error->message != nullptr ? error->message
                    : error->name != nullptr  ? error->name
                                              : "no reason given"));
    }
    return 0;
}

void ProgramScopes::Session::Open() {
    calls = SdBus();
    if (calls == nullptr) {
        Fail("libsystemd.so.0 cannot be loaded");
    } else if (const int result = calls->openUser(&bus); result < 0) {
        // Connects without waiting: authentication goes on with the first requests.
        bus = nullptr;
        Fail("cannot connect to the session bus: " + ErrnoText(-result));
    }
    opened.store(true, std::memory_order_release);
}

bool ProgramScopes::Session::Join() {
    if (opening.joinable()) {
        opening.join();
        for (const auto& scope : pending) {
            if (bus == nullptr || !failure.empty() ||
                !Request(scope.program, scope.unit, scope.description)) {
                break;
            }
        }
        pending.clear();
    }
    return bus != nullptr && failure.empty();
}

bool ProgramScopes::Session::Request(pid_t program, const std::string& unit,
                                     const std::string& description) {
    const auto& c = *calls;
    SdBusMessage message(c);
    const auto pid = static_cast<std::uint32_t>(program);
    const char* session = "graphical-session.target";
    int result =
        c.newMethodCall(bus, message.out(), "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
                        "org.freedesktop.systemd1.Manager", "StartTransientUnit");
    result = result < 0 ? result : c.append(message.get(), "ss", unit.c_str(), "fail");
    result = result < 0 ? result : c.openContainer(message.get(), 'a', "(sv)");
    result = result < 0 ? result
                        : c.append(message.get(), "(sv)(sv)(sv)(sv)(sv)(sv)", "Description", "s",
                                   description.c_str(), "PIDs", "au", 1, pid, "Slice", "s",
                                   "app.slice", "CollectMode", "s", "inactive-or-failed", "PartOf",
                                   "as", 1, session, "After", "as", 1, session);
    result = result < 0 ? result : c.closeContainer(message.get());
    result = result < 0 ? result : c.append(message.get(), "a(sa(sv))", 0);
    // The answer is read by Finish, under its own deadline.
    result = result < 0 ? result
                        : c.callAsync(bus, nullptr, message.get(), OnAnswer, this,
                                      std::chrono::microseconds(10s).count());
    if (result < 0) {
        Fail("cannot ask for the scope " + unit + ": " + ErrnoText(-result));
        return false;
    }
    ++awaited;
    return true;
}

void ProgramScopes::Session::Exchange() {
    // A few rounds write the request out and take an early refusal; the rest waits for Finish.
    for (int round = 0; round < 8; ++round) {
        const int processed = calls->process(bus, nullptr);
        if (processed < 0) {
            Fail("the session bus failed: " + ErrnoText(-processed));
            return;
        }
        if (processed == 0) {
            return;
        }
    }
}

ProgramScopes::ProgramScopes() {
    if (IsBelowUserManager(ReadProcFile("/proc/self/cgroup"), ::getuid())) {
        session_ = std::make_unique<Session>();
    }
}

ProgramScopes::~ProgramScopes() = default;

void ProgramScopes::Place(pid_t program, const std::filesystem::path& item,
                          const std::string& description) {
    if (!session_) {
        return;
    }
    // Once a request has failed, no more are made, not even their names.
    const bool opened = session_->opened.load(std::memory_order_acquire);
    if (opened && !session_->Join()) {
        return;
    }
    // Shown by systemctl: control characters written out, and UTF-8 as D-Bus requires.
    Session::Pending scope{program, ScopeUnitName(ScopeId(item), RandomHex()),
                           EscapeControls(description)};
    if (!opened) {
        session_->pending.push_back(std::move(scope));
        return;
    }
    if (session_->Request(scope.program, scope.unit, scope.description)) {
        session_->Exchange();
    }
}

Status ProgramScopes::Finish(std::chrono::milliseconds deadline) {
    if (!session_) {
        return {};
    }
    auto& session = *session_;
    const auto end = std::chrono::steady_clock::now() + deadline;
    session.Join();
    while (session.bus != nullptr && session.awaited > 0 && session.failure.empty()) {
        const int processed = session.calls->process(session.bus, nullptr);
        if (processed < 0) {
            session.Fail("the session bus failed: " + ErrnoText(-processed));
            break;
        }
        if (processed > 0) {
            continue;
        }
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            session.Fail("the user manager did not answer in time");
            break;
        }
        const int waited =
            session.calls->wait(session.bus, static_cast<std::uint64_t>(left.count()));
        if (waited < 0 && waited != -EINTR) {
            session.Fail("the session bus failed: " + ErrnoText(-waited));
            break;
        }
    }
    return session.failure.empty() ? Status{} : Failure(session.failure);
}

} // namespace lunavel
