// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "status.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// Far above any real list (100,000 items take about 11 MB); keeps a hostile file from
// exhausting memory.
inline constexpr std::size_t kMaxItemFileBytes = 64 * 1024 * 1024;

// The longest an item may hold up its start, in seconds: ten minutes covers any session's
// settling, and a typo cannot hold the rest of the list for hours.
inline constexpr int kMaxItemDelaySeconds = 600;

// One application to open at login: one `app` element of the item file.
struct ItemRecord {
    std::string appname;
    std::string path; // stored form: backslashes carry no meaning
    bool masked = false;
    // Off: kept in the list, not opened at login.
    bool enabled = true;
    // How long the launcher waits before starting it, 0 to kMaxItemDelaySeconds.
    int delaySeconds = 0;
    // The next item starts once this one's first window is there, or after a bound.
    bool waitForWindow = false;

    bool operator==(const ItemRecord&) const = default;
};

// What the item file held when it was last read or written, so that a later look tells whether
// another program changed it in between. Only the contents count: a file written again with the
// same bytes, or only touched, has not changed.
class ItemFileVersion {
public:
    // No file there.
    ItemFileVersion() = default;
    // A file with these contents.
    static ItemFileVersion Of(std::string_view contents);
    // A file is there but cannot be read.
    static ItemFileVersion Unreadable();

    bool operator==(const ItemFileVersion&) const = default;

private:
    enum class State { Missing, Read, Unreadable };

    State state_ = State::Missing;
    std::size_t size_ = 0;
    std::size_t digest_ = 0;
};

// Why the item file gave no list.
enum class ItemFileFault {
    Missing,    // no location, or no file there
    Malformed,  // not well-formed XML; the detail holds the reader's text
    Unreadable, // a file is there but cannot be read; the detail says why
};

using ItemRecords = Result<std::vector<ItemRecord>, ItemFileFault>;

struct ItemFileRead {
    ItemRecords records; // in document order
    // What was read, whether it gave a list or not, to tell later whether the file has changed
    // since.
    ItemFileVersion version;

    bool missing() const { return !records && records.error().kind == ItemFileFault::Missing; }
};

// `$XDG_CONFIG_HOME/lunavel.xql`, else `$HOME/.config/lunavel.xql`; nothing when neither is usable.
std::optional<std::filesystem::path> ItemFileLocation();

ItemFileRead ReadItemFile();

// The item file's version now; nothing when it has no location.
std::optional<ItemFileVersion> CurrentItemFileVersion();

// Replaces the item file atomically: readers see the old list or the new one, never a mix. A list
// with a path that CheckStoredPaths refuses is not written at all.
Status WriteItemFile(const std::vector<ItemRecord>& records);
// The same for a document already serialized, whose version the caller can then keep.
Status WriteItemDocument(std::string_view document);

std::string UnescapeStoredPath(std::string_view stored);

// What keeps a plain path out of the item file.
enum class PathFault {
    None,
    // Readers delete every backslash, so the path would name another file.
    Backslash,
    // A character that XML 1.0 cannot hold: a control character other than tab, line feed and
    // carriage return, U+FFFE, U+FFFF, or a byte that is not UTF-8. The reader would refuse the
    // whole list.
    NonXmlCharacter,
};

PathFault FindPathFault(std::string_view plain);

// Success when the item file can hold every record's stored path as it is; else the error names
// the first path that it cannot hold and why.
Status CheckStoredPaths(const std::vector<ItemRecord>& records);

// The name as the item file keeps it. A name is only shown, so the characters that XML 1.0 cannot
// hold are dropped from it rather than the record refused.
std::string StorableName(std::string_view name);

// The stored form of a plain path that the user chooses or imports: a backslash before each space.
std::string EscapeStoredPath(std::string_view plain);

// The pure halves of reading and writing, for tests, fuzzing and benchmarks. The names are
// written as StorableName gives them, the paths as they are: check them with CheckStoredPaths.
ItemRecords ParseItemDocument(std::string_view text);
std::string SerializeItemDocument(const std::vector<ItemRecord>& records);
bool HideFlagFromText(std::string_view masked);
// Only "False" switches an item off: an older or hand-made file without the attribute keeps
// every item on.
bool EnabledFlagFromText(std::string_view enabled);
// Only "True" makes the next item wait, as for the hide flag.
bool WaitFlagFromText(std::string_view wait);
// A plain decimal number of seconds, surrounding white space aside, clamped to
// kMaxItemDelaySeconds; anything else (a sign, a fraction, a unit) is no delay.
int DelayFromText(std::string_view delay);
// The delay that the item file can hold: within 0 and kMaxItemDelaySeconds.
int ClampedDelay(long long seconds);

} // namespace lunavel
