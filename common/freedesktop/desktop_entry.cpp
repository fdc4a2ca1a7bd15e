// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop_entry.h"

#include "key_file.h"
#include "text.h"
#include "text_language.h"

#include <algorithm>

namespace lunavel {
namespace {

// Reads and edits desktop entry text, and converts Exec values to argument lists and back. Parse
// keeps the main group's values as written; raw() hands them out so, and string(), strings() and
// localeString() undo the escapes at each read. For a launch, an Exec value passes through
// string(), SplitExecLine and ExpandFieldCodes in that order, since each removes one layer.
// JoinExecWords followed by EscapeDesktopString is the way back. SetDesktopEntryKey edits the text
// itself rather than the parsed keys, so comments, other groups and line order survive.
constexpr std::string_view kMainGroup = "Desktop Entry";

// Other white space, a carriage return included, stays part of a word.
bool IsExecBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

// SplitExecLine and JoinExecWords share this set: a character added for one alone would no longer
// survive being joined and split again.
bool IsQuotedEscapable(char c) {
    return c == '"' || c == '`' || c == '$' || c == '\\';
}

// Codes that stand for files or URLs, or that are deprecated: a launch without files drops them.
bool IsVanishingCode(char c) {
    constexpr std::string_view codes = "fFuUdDnNvm";
    return codes.find(c) != std::string_view::npos;
}

} // namespace

// Text without the main group is no error here: the entry comes back with hasGroup() false and no
// keys.
DesktopEntry DesktopEntry::Parse(std::string_view text) {
    DesktopEntry entry;
    if (auto group = ParseKeyFileGroup(text, kMainGroup)) {
        entry.hasGroup_ = true;
        entry.keys_ = std::move(*group);
    }
    return entry;
}

// Only a failed read is an error. A readable file that is no desktop entry still succeeds, so
// callers must look at hasGroup() as well.
Result<DesktopEntry, ReadFault> LoadDesktopEntry(const std::filesystem::path& path) {
    const auto text = ReadWholeFile(path, kMaxDesktopEntryBytes);
    if (!text) {
        return text.error();
    }
    return DesktopEntry::Parse(*text);
}

// True for "bin/tool" and "./tool"; false for "/usr/bin/tool" and for a bare "tool", which holds
// no slash.
bool IsRelativePath(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find('/') != std::string_view::npos;
}

// The first fault found is the one reported. A missing key reads as an empty string, so an absent
// Type counts as NotApplication and an absent or empty Exec as NoExec.
EntryFault RunnableEntryFault(const DesktopEntry& entry, const ProgramExists& programExists) {
    if (!entry.hasGroup()) {
        return EntryFault::NoGroup;
    }
    if (entry.string("Type") != "Application") {
        return EntryFault::NotApplication;
    }
    if (entry.string("Exec").empty()) {
        return EntryFault::NoExec;
    }
    const auto tryExec = entry.string("TryExec");
    // An empty programExists means that the caller wants the entry's own lines judged alone;
    // TryExec is then not looked at, not even for a relative path.
    if (!programExists || tryExec.empty()) {
        return EntryFault::None;
    }
    if (IsRelativePath(tryExec)) {
        return EntryFault::RelativeTryExec;
    }
    return programExists(tryExec) ? EntryFault::None : EntryFault::ProgramMissing;
}

std::optional<std::string> DesktopEntry::raw(const std::string& key) const {
    const auto found = keys_.find(key);
    if (found == keys_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string DesktopEntry::string(const std::string& key) const {
    const auto value = raw(key);
    return value ? UnescapeDesktopString(*value) : std::string{};
}

// Tries the most specific suffix first and the plain key last. A translation that is present but
// empty still wins over the plain key.
std::string DesktopEntry::localeString(const std::string& key, std::string_view locale) const {
    for (const std::string& suffix : LocaleKeySuffixes(locale)) {
        if (const auto value = raw(key + '[' + suffix + ']')) {
            return UnescapeDesktopString(*value);
        }
    }
    return string(key);
}

// Suffixes from most to least specific, the codeset dropped: "sr_RS.UTF-8@latin" gives
// sr_RS@latin, sr_RS, sr@latin, sr. An empty, C or POSIX locale gives none, also with a codeset as
// in "C.UTF-8", which leaves only the plain key.
std::vector<std::string> LocaleKeySuffixes(std::string_view locale) {
    const auto modifierAt = locale.find('@');
    const std::string_view modifier =
        modifierAt == std::string_view::npos ? std::string_view{} : locale.substr(modifierAt + 1);
    // The name ends at the codeset or the modifier, whichever comes first; when both are absent,
    // min gives npos and substr takes the whole locale.
    const std::string_view name = locale.substr(0, std::min(modifierAt, locale.find('.')));
    const auto countryAt = name.find('_');
    const std::string lang(name.substr(0, countryAt));
    if (lang.empty() || lang == "C" || lang == "POSIX") {
        return {};
    }
    std::vector<std::string> suffixes;
    const auto add = [&suffixes](std::string suffix, bool present) {
        if (present) {
            suffixes.push_back(std::move(suffix));
        }
    };
    const std::string withCountry(name);
    const std::string atModifier = "@" + std::string(modifier);
    add(withCountry + atModifier, countryAt != std::string_view::npos && !modifier.empty());
    add(withCountry, countryAt != std::string_view::npos);
    add(lang + atModifier, !modifier.empty());
    add(lang, true);
    return suffixes;
}

// The fallback serves only a missing key. A value that is blank or any other word is false, even
// where the fallback is true.
bool DesktopEntry::boolean(const std::string& key, bool fallback) const {
    const auto value = raw(key);
    if (!value) {
        return fallback;
    }
    // As GLib reads it: trailing white space ignored, letter case kept.
    const auto word =
        std::string_view(*value).substr(0, value->find_last_not_of(" \t\n\r\v\f") + 1);
    return word == "true" || word == "1";
}

// Splits before unescaping, as the reverse would lose which semicolons were escaped: "a\;b;c"
// gives "a;b" and "c".
std::vector<std::string> DesktopEntry::strings(const std::string& key) const {
    std::vector<std::string> list;
    const auto value = raw(key);
    if (!value) {
        return list;
    }
    std::string current;
    for (std::size_t i = 0; i < value->size(); ++i) {
        const char c = (*value)[i];
        if (c == '\\' && i + 1 < value->size()) {
            const char next = (*value)[++i];
            if (next == ';') {
                current += ';';
            } else {
                // Both characters are kept for UnescapeDesktopString and skipped together, so in
                // "a\\;b" the second backslash cannot escape the semicolon: the items are "a\" and
                // "b".
                current += c;
                current += next;
            }
        } else if (c == ';') {
            list.push_back(UnescapeDesktopString(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // A closing semicolon adds no empty item: "GNOME;KDE;" holds two. Empty items between
    // semicolons are kept.
    if (!current.empty()) {
        list.push_back(UnescapeDesktopString(current));
    }
    return list;
}

// One pass from the left, so that a doubled backslash before an n gives a backslash and an n, not
// a line break. A lone backslash at the end stays.
std::string UnescapeDesktopString(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        switch (const char next = raw[++i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        // A list separator escape belongs to the list reader; elsewhere keep it as written.
        default:
            out += '\\';
            out += next;
            break;
        }
    }
    return out;
}

// Only blanks at the ends become \s: " a b " gives "\sa b\s". Text of blanks alone has no first
// non-blank, so each of them is escaped.
std::string EscapeDesktopString(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (const char c = text[i]) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Blanks at either end would be trimmed away.
            out += (first == std::string_view::npos || i < first || i > last) ? "\\s" : " ";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// The value is written as given, so the caller escapes it beforehand. If the key occurs several
// times in the main group, each occurrence is replaced; if it is absent, it goes right under the
// group's first header.
std::string SetDesktopEntryKey(std::string_view text, std::string_view key,
                               std::string_view rawValue) {
    const std::string setting = std::string(key) + "=" + std::string(rawValue);
    std::string out;
    out.reserve(text.size() + setting.size() + 1);
    bool inMainGroup = false;
    bool set = false;
    std::optional<std::size_t> underFirstHeader;
    while (!text.empty()) {
        const auto next = text.find('\n');
        // The length takes in the line break, so appending whole lines rebuilds the text byte for
        // byte.
        const auto lineLength = next == std::string_view::npos ? text.size() : next + 1;
        const auto whole = text.substr(0, lineLength);
        text.remove_prefix(lineLength);
        const bool newline = whole.ends_with('\n');
        const auto raw = whole.substr(0, whole.size() - (newline ? 1 : 0));
        const auto line = ReadKeyFileLine(raw);
        if (line.kind == KeyFileLine::Kind::Header || line.kind == KeyFileLine::Kind::BadHeader) {
            // A malformed header also ends the group, so keys below it are left alone.
            inMainGroup = line.kind == KeyFileLine::Kind::Header && line.name == kMainGroup;
            out += whole;
            if (inMainGroup && !underFirstHeader) {
                // A header that ends the text without a line break gets one, or the inserted
                // setting would run on from it.
                out += newline ? "" : "\n";
                underFirstHeader = out.size();
            }
        } else if (inMainGroup && line.kind == KeyFileLine::Kind::Entry && line.name == key) {
            // The line's own ending stays: a file written with CR LF keeps them.
            out += setting;
            out += Trim(raw, kKeyFileBlanks).ends_with('\r') ? "\r" : "";
            out += newline ? "\n" : "";
            set = true;
        } else {
            out += whole;
        }
    }
    if (set) {
        return out;
    }
    if (!underFirstHeader) {
        // At the end, so that no line before joins the group.
        return out + (out.empty() || out.back() == '\n' ? "" : "\n") + "[Desktop Entry]\n" +
               setting + "\n";
    }
    // The offset still holds, because the loop only appended after it. Setting Hidden to true in
    // "[Desktop Entry]\nName=a\n" gives "[Desktop Entry]\nHidden=true\nName=a\n".
    out.insert(*underFirstHeader, setting + "\n");
    return out;
}

// Expects a value whose desktop string escapes are already undone. Field codes pass through
// untouched.
Result<std::vector<std::string>> SplitExecLine(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() && IsQuotedEscapable(exec[i + 1])) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (IsExecBlank(c)) {
            if (inWord) {
                words.push_back(std::move(word));
                // A moved-from string has no specified content, so it is cleared before the next
                // word.
                word.clear();
                inWord = false;
            }
        } else if (c == '"') {
            quoted = true;
            // The quote itself starts a word, so "" yields an empty argument, and a quote inside a
            // word continues it: a"b c"d is the one word "ab cd".
            inWord = true;
        } else if (c == '\\' && i + 1 < exec.size()) {
            // Not allowed by the standard, but common: a backslash outside quotes escapes one
            // character, as a shell would read it.
            word += exec[++i];
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        return Failure(
            Localized({"a double quote is not closed", "un guillemet double n'est pas fermé"}));
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    if (words.empty()) {
        return Failure(Localized({"it is empty", "elle est vide"}));
    }
    return words;
}

// Each word is quoted, even an empty one, and percent signs are doubled against ExpandFieldCodes:
// the words "echo" and "50%" become "echo" "50%%", quotes included. The result still needs
// EscapeDesktopString before it goes into a file.
std::string JoinExecWords(const std::vector<std::string>& words) {
    std::string exec;
    for (const auto& word : words) {
        if (!exec.empty()) {
            exec += ' ';
        }
        exec += '"';
        for (const char c : word) {
            if (IsQuotedEscapable(c)) {
                exec += '\\';
            } else if (c == '%') {
                exec += '%';
            }
            exec += c;
        }
        exec += '"';
    }
    return exec;
}

// Works on words already split, so a name or path with blanks stays within one argument, and
// inserted text is not searched for codes again.
Result<std::vector<std::string>> ExpandFieldCodes(const std::vector<std::string>& words,
                                                  const FieldCodeContext& context) {
    std::vector<std::string> argv;
    for (const auto& word : words) {
        // Only a word that is exactly %i can become two arguments; inside a longer word the code
        // is dropped below.
        if (word == "%i") {
            if (!context.icon.empty()) {
                argv.push_back("--icon");
                argv.push_back(context.icon);
            }
            continue;
        }
        std::string expanded;
        // Tells a word that codes emptied from one that was empty to begin with: "%f" is left out,
        // "" stays as an empty argument, and "--file=%f" becomes "--file=".
        bool onlyVanishing = !word.empty();
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] != '%') {
                expanded += word[i];
                onlyVanishing = false;
                continue;
            }
            if (i + 1 == word.size()) {
                return Failure(Localized(
                    {"a '%' ends the word \"%1\"", "un '%' termine le mot \"%1\""}, {word}));
            }
            const char code = word[++i];
            if (IsVanishingCode(code) || code == 'i') {
                continue;
            }
            onlyVanishing = false;
            switch (code) {
            case '%':
                expanded += '%';
                break;
            case 'c':
                expanded += context.name;
                break;
            case 'k':
                expanded += context.entryPath;
                break;
            default:
                return Failure(Localized({"unknown field code %%1", "code de champ inconnu %%1"},
                                         {std::string_view(&code, 1)}));
            }
        }
        if (!onlyVanishing) {
            argv.push_back(std::move(expanded));
        }
    }
    if (argv.empty()) {
        return Failure(Localized({"it names no program", "elle ne nomme aucun programme"}));
    }
    return argv;
}

} // namespace lunavel
