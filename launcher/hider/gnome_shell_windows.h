// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sd_bus.h"
#include "window_system.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lunavel {

// GNOME Shell, which lets no program minimise another's windows: Lunavel's extension inside it
// does, told of each hidden program over the session bus. The hider sees none of the windows;
// it only hands the programs on, without waiting for an answer.
class GnomeShellWindows : public WindowSystem {
public:
    using Clock = std::chrono::steady_clock;

    // Opens the session bus and asks whether the extension is there. Without a bus, the first
    // hidden program is told to the journal, as when the extension does not come within
    // `nameWait` of it.
    static std::unique_ptr<GnomeShellWindows> Connect(Clock::duration nameWait);
    // Waits a moment for the extension's answers: it asks the bus which process called once a
    // call comes, and refuses a caller that has gone by then.
    ~GnomeShellWindows() override;

    // Whether the extension was there when the hider started: it hides the windows of X11
    // programs too.
    bool extensionReady() const { return extension_ == Extension::Ready; }

    int fd() const override;
    // A bus that fails ends this system alone, never the hider's watch of X11 windows.
    bool broken() const override { return false; }
    bool readEvents() override;
    std::vector<WindowId> applicationWindows() override { return {}; }
    std::optional<pid_t> windowPid(WindowId /*window*/) override { return std::nullopt; }
    void iconify(WindowId /*window*/) override {}
    std::vector<WindowId> shownAgain() override { return {}; }
    void flush() override;
    void launched(const HideRequest& request) override;
    std::optional<Clock::time_point> wakeUpAt() const override;

    // What the bus tells; public for its handlers.
    void nameOwned(bool owned);
    // The extension's answer to a call; an error when it refused.
    void answered(const sd_bus_error* error);

private:
    enum class Extension {
        Unknown, // not told yet whether its name is owned
        Absent,  // not owned: waited for from the first hidden program on
        Ready,
        Gone, // not there in time, or no bus: hidden programs open as usual
    };

    GnomeShellWindows(SdBusPointer bus, Clock::duration nameWait);
    bool ask();
    void send(const HideRequest& request);
    // The extension will not come in this run.
    void giveUp();
    void tellMissing();
    void tellJournal(const std::string& line);

    SdBusPointer bus_;
    Clock::duration nameWait_;
    Extension extension_ = Extension::Unknown;
    std::vector<HideRequest> waiting_; // hidden programs told before the extension was there
    std::optional<Clock::time_point> waitEnds_;
    int awaited_ = 0; // calls not answered yet
    bool toldMissing_ = false;
    bool toldRefusal_ = false;
};

} // namespace lunavel
