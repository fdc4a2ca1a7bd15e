// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "system_services.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// How the setup turned off one of the desktop's startup applications.
enum class TurnedOff {
    Deleted,       // a user's entry, deleted; its copy holds its text
    HiddenInPlace, // a user's entry masking a system one, rewritten with Hidden=true
    Masked,        // a system entry, masked by a user's entry with Hidden=true
};

// What the setup has done to the startup applications, as recorded on disk.
struct TakeoverRecord {
    bool begun = false;
    bool complete = false;
    std::vector<std::pair<TurnedOff, std::string>> turnedOff; // entry file names, in order

    bool operator==(const TakeoverRecord&) const = default;
};

// The key that marks an entry Lunavel wrote to turn another one off.
inline constexpr std::string_view kTurnedOffKey = "X-Lunavel-Turned-Off";

// The record's text and its reading; lines that name no plain entry file are skipped, so that a
// record edited by hand can never make Give back write outside the autostart folder.
std::string TakeoverRecordText(const TakeoverRecord& record);
TakeoverRecord ParseTakeoverRecord(std::string_view text);

// Written before the change it names, so that a change cut short by a crash is still given back.
Status RecordTurnedOff(const LoginItemsList::Source& source, TurnedOff how,
                       const std::string& name);

} // namespace lunavel
