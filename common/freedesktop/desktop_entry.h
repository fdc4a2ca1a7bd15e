// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "file_io.h"
#include "key_file.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lunavel {

// Desktop entries are a few KiB; anything far larger is not one.
inline constexpr std::size_t kMaxDesktopEntryBytes = 1024 * 1024;

inline bool IsDesktopEntryPath(const std::filesystem::path& item) {
    return item.extension() == ".desktop";
}

// The keys of a desktop entry's [Desktop Entry] group, with their raw (still escaped) values.
// Localised keys keep their locale suffix: "Name[fr]".
class DesktopEntry {
public:
    static DesktopEntry Parse(std::string_view text);

    bool hasGroup() const { return hasGroup_; }
    std::optional<std::string> raw(const std::string& key) const;
    // A value of type string, with \s \n \t \r \\ unescaped; empty when the key is absent.
    std::string string(const std::string& key) const;
    // A value of type localestring for that locale: the most specific Key[...] that the entry
    // holds, as LocaleKeySuffixes orders them, else Key.
    std::string localeString(const std::string& key, std::string_view locale) const;
    // `fallback` when the key is absent; otherwise only "true" and "1" are true.
    bool boolean(const std::string& key, bool fallback) const;
    // A value of type string(s): split on unescaped ';', each unescaped.
    std::vector<std::string> strings(const std::string& key) const;

private:
    bool hasGroup_ = false;
    KeyFileGroup keys_;
};

// Reads the regular file at `path`, up to kMaxDesktopEntryBytes, and parses it; fails as
// ReadWholeFile does.
Result<DesktopEntry, ReadFault> LoadDesktopEntry(const std::filesystem::path& path);

// A path with a slash that is not absolute: it names another file in every working folder.
bool IsRelativePath(std::string_view path);

// Whether a program, a name looked up in PATH or a path, is installed.
using ProgramExists = std::function<bool(const std::string& program)>;

// Why a desktop entry can start no program, by the rules that launching and the autostart
// evaluation share, checked in this order.
enum class EntryFault {
    None,
    NoGroup,         // no [Desktop Entry] group
    NotApplication,  // Type is not Application
    NoExec,          // no Exec line, or an empty one
    RelativeTryExec, // TryExec is a relative path: what it names depends on the working folder
    ProgramMissing,  // TryExec names no installed program
};

// TryExec is checked last, and only with `programExists`: it alone looks beyond the entry, and the
// autostart evaluation asks it after its own rules. Hidden plays no part: a hidden entry is one the
// desktop neither shows nor starts, yet it launches when asked to.
EntryFault RunnableEntryFault(const DesktopEntry& entry, const ProgramExists& programExists);

inline bool IsRunnableEntry(const DesktopEntry& entry, const ProgramExists& programExists) {
    return RunnableEntryFault(entry, programExists) == EntryFault::None;
}

// The locale suffixes that a localised key is looked up with, most specific first, for a locale
// lang_COUNTRY.ENCODING@MODIFIER: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang; the
// encoding plays no part. None for C, POSIX or no locale.
std::vector<std::string> LocaleKeySuffixes(std::string_view locale);

std::string UnescapeDesktopString(std::string_view raw);

// The raw value that UnescapeDesktopString reads back as `text`, also where the parser would trim
// blanks at its ends.
std::string EscapeDesktopString(std::string_view text);

// The text with `key` set to `rawValue` in every [Desktop Entry] group that holds it, else added
// right under the first one; every other line, comments included, stays as it was.
std::string SetDesktopEntryKey(std::string_view text, std::string_view key,
                               std::string_view rawValue);

// Splits an already unescaped Exec value by the quoting rules of the Desktop Entry standard:
// words separated by blanks; inside double quotes a backslash escapes " ` $ and \. The words
// still hold their field codes.
Result<std::vector<std::string>> SplitExecLine(std::string_view exec);

// An Exec value (before string escaping) that SplitExecLine and ExpandFieldCodes give back as
// exactly these words: each one quoted, with '%' written as "%%".
std::string JoinExecWords(const std::vector<std::string>& words);

struct FieldCodeContext {
    std::string name;      // for %c
    std::string icon;      // for %i
    std::string entryPath; // for %k
};

// Expands field codes as for a launch with no files or URLs: %f %F %u %U and the deprecated
// codes vanish, a word made only of such a code vanishes whole.
Result<std::vector<std::string>> ExpandFieldCodes(const std::vector<std::string>& words,
                                                  const FieldCodeContext& context);

} // namespace lunavel
