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

// One application to open at login: one `app` element of the item file.
struct ItemRecord {
    std::string appname;
    std::string path; // stored form: backslashes carry no meaning
    bool masked = false;

    bool operator==(const ItemRecord&) const = default;
};

struct ItemFileOutcome {
    enum class Kind {
        Missing,    // no location, or no file there
        Read,       // records in document order
        Malformed,  // not well-formed XML; error holds the reader's text
        Unreadable, // a file is there but cannot be read; error says why
    };

    Kind kind = Kind::Missing;
    std::vector<ItemRecord> records;
    std::string error;
};

// `$XDG_CONFIG_HOME/lunavel.xql`, else `$HOME/.config/lunavel.xql`; nothing when neither is usable.
std::optional<std::filesystem::path> ItemFileLocation();

ItemFileOutcome ReadItemFile();

// Replaces the item file atomically: readers see the old list or the new one, never a mix.
Status WriteItemFile(const std::vector<ItemRecord>& records);

std::string UnescapeStoredPath(std::string_view stored);

// Whether a plain path can be stored at all: readers delete every backslash, so a path that holds
// one would name another file.
bool IsStorablePath(std::string_view plain);

// The stored form of a plain path that the user chooses or imports: a backslash before each space.
std::string EscapeStoredPath(std::string_view plain);

// The pure halves of reading and writing, for tests, fuzzing and benchmarks.
ItemFileOutcome ParseItemDocument(std::string_view text);
std::string SerializeItemDocument(const std::vector<ItemRecord>& records);
bool HideFlagFromText(std::string_view masked);

} // namespace lunavel
