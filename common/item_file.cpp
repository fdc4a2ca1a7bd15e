// SPDX-License-Identifier: GPL-3.0-or-later
#include "item_file.h"

#include "file_io.h"
#include "text.h"
#include "text_language.h"
#include "xml_characters.h"
#include "xml_nodes.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <memory>
#include <pugixml.hpp>

namespace lunavel {
namespace {

// XML's white space.
constexpr std::string_view kWhitespace = " \t\r\n";

// Gathers a saved document into a string. Not a string stream: that would bring the stream and
// locale machinery of the C++ library into the launcher, which reads this file at every login.
struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, std::size_t size) override {
        text.append(static_cast<const char*>(data), size);
    }
};

// Line and column help a person find the fault in an editor.
Error<ItemFileFault> Malformed(std::string_view description, std::size_t offset,
                               std::string_view text) {
    const auto before = text.substr(0, std::min(offset, text.size()));
    const auto line = std::count(before.begin(), before.end(), '\n') + 1;
    const auto lineStart = before.rfind('\n');
    const auto column = lineStart == std::string_view::npos ? offset + 1 : offset - lineStart;
    return {ItemFileFault::Malformed,
            Localized({"%1 (line %2, column %3)", "%1 (ligne %2, colonne %3)"},
                      {description, std::to_string(line), std::to_string(column)})};
}

struct ParseFault {
    pugi::xml_parse_status status;
    std::string_view french;
};

// The faults that parsing a text can give; the English is pugixml's own.
constexpr ParseFault kParseFaults[] = {
    {pugi::status_out_of_memory, "Mémoire insuffisante"},
    {pugi::status_internal_error, "Erreur interne"},
    {pugi::status_unrecognized_tag, "Type de balise indéterminé"},
    {pugi::status_bad_pi,
     "Erreur dans une déclaration de document ou une instruction de traitement"},
    {pugi::status_bad_comment, "Erreur dans un commentaire"},
    {pugi::status_bad_cdata, "Erreur dans une section CDATA"},
    {pugi::status_bad_doctype, "Erreur dans la déclaration du type de document"},
    {pugi::status_bad_pcdata, "Erreur dans une section PCDATA"},
    {pugi::status_bad_start_element, "Erreur dans une balise ouvrante"},
    {pugi::status_bad_attribute, "Erreur dans un attribut d'élément"},
    {pugi::status_bad_end_element, "Erreur dans une balise fermante"},
    {pugi::status_end_element_mismatch, "Balises ouvrante et fermante différentes"},
    {pugi::status_no_document_element, "Aucun élément racine trouvé"},
};

std::string ParseFaultText(const pugi::xml_parse_result& result) {
    const std::string_view english = result.description();
    for (const auto& fault : kParseFaults) {
        if (fault.status == result.status) {
            return Localized({english, fault.french});
        }
    }
    return std::string(english);
}

Error<ItemFileFault> Malformed(const pugi::xml_parse_result& result, std::string_view text) {
    return Malformed(ParseFaultText(result),
                     static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), text);
}

// pugixml lets through bytes that are not UTF-8 and characters that XML forbids, such as a NUL
// that would cut a path short: such a text is refused before it is parsed.
Result<void, ItemFileFault> RefuseNonXml(std::string_view text) {
    if (const auto fault = FindNonXmlCharacter(text)) {
        return Malformed(fault->description, fault->offset, text);
    }
    return {};
}

ItemFileRead Unreadable(const std::filesystem::path& location, const std::string& why) {
    return {Error<ItemFileFault>{ItemFileFault::Unreadable,
                                 Localized({"cannot read %1: %2", "impossible de lire %1 : %2"},
                                           {location.string(), why})},
            ItemFileVersion::Unreadable()};
}

ItemFileRead NoItemFile() {
    return {Error<ItemFileFault>{ItemFileFault::Missing, {}}, {}};
}

// Compared inline, a character at a time: this runs for every element and attribute of a list.
bool NameIs(const char* name, std::string_view wanted) {
    for (const char c : wanted) {
        if (*name++ != c) {
            return false;
        }
    }
    return *name == '\0';
}

bool IsApp(const pugi::xml_node& node) {
    return NameIs(node.name(), "app") && node.type() == pugi::node_element;
}

// Calls `visit` with every element named app, at any depth, in document order: what the XPath
// //app selects, without building a node set.
template <typename Visit> void ForEachApp(const pugi::xml_document& document, Visit visit) {
    ForEachNode(document, [&visit](const pugi::xml_node& node) {
        if (IsApp(node)) {
            visit(node);
        }
    });
}

// Where an app element's values are in the text parsed in place: the first attribute of each
// name, as a look-up by name would find it, found in one pass over the attributes.
struct AppValues {
    const char* appname = nullptr;
    const char* path = nullptr;
    const char* masked = nullptr;
    const char* enabled = nullptr;
    const char* delay = nullptr;
    const char* wait = nullptr;
};

AppValues ValuesOf(const pugi::xml_node& app) {
    constexpr std::string_view names[] = {"appname", "path", "masked", "enabled", "delay", "wait"};
    const char* values[] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    for (auto attribute = app.first_attribute(); attribute;
         attribute = attribute.next_attribute()) {
        for (std::size_t i = 0; i < std::size(names); ++i) {
            if (values[i] == nullptr && NameIs(attribute.name(), names[i])) {
                values[i] = attribute.value();
                break;
            }
        }
    }
    return {values[0], values[1], values[2], values[3], values[4], values[5]};
}

// Counted first, so that the list is written once, in memory allocated once.
std::vector<AppValues> ValuesOf(const pugi::xml_document& document) {
    std::size_t count = 0;
    ForEachApp(document, [&count](const pugi::xml_node&) { ++count; });
    std::vector<AppValues> values;
    values.reserve(count);
    ForEachApp(document, [&values](const pugi::xml_node& app) { values.push_back(ValuesOf(app)); });
    return values;
}

std::vector<ItemRecord> RecordsOf(const std::vector<AppValues>& apps) {
    const auto text = [](const char* value) { return value != nullptr ? value : ""; };
    std::vector<ItemRecord> records;
    records.reserve(apps.size());
    for (const AppValues& app : apps) {
        records.push_back({text(app.appname), text(app.path), HideFlagFromText(text(app.masked)),
                           EnabledFlagFromText(text(app.enabled)), DelayFromText(text(app.delay)),
                           WaitFlagFromText(text(app.wait))});
    }
    return records;
}

struct ParsedRecords {
    pugi::xml_parse_result result;
    std::vector<ItemRecord> records;
};

// Parses without copying `text`, which a large list makes worth it; pugixml writes into `text`,
// so afterwards it no longer holds the document, only its values. The document is released
// before the records are made, so that they reuse its memory: in a fresh process, as at login,
// touching new pages costs more than the parsing. A block taken after the document keeps its
// released memory from being handed back to the system before that.
ParsedRecords ParseInPlace(std::string& text) {
    constexpr std::size_t kKeeperBytes = 64 * 1024;
    ParsedRecords parsed;
    std::vector<AppValues> apps;
    std::unique_ptr<char[]> keeper;
    {
        pugi::xml_document document;
        // parse_default leaves DOCTYPE declarations unparsed and never expands custom entities.
        parsed.result = document.load_buffer_inplace(text.data(), text.size(), pugi::parse_default,
                                                     pugi::encoding_utf8);
        if (parsed.result) {
            apps = ValuesOf(document);
            keeper = std::make_unique_for_overwrite<char[]>(kKeeperBytes);
        }
    }
    parsed.records = RecordsOf(apps);
    return parsed;
}

enum class Parsing { InPlace, OnCopy };

ItemFileRead ReadItemFileAt(const std::filesystem::path& location, Parsing parsing) {
    auto contents = ReadWholeFile(location, kMaxItemFileBytes);
    if (!contents) {
        return contents.error().kind == ReadFault::Missing
                   ? NoItemFile()
                   : Unreadable(location, contents.error().detail);
    }
    std::string& text = *contents;
    // Taken before parsing in place overwrites the text.
    const auto version = ItemFileVersion::Of(text);
    if (parsing == Parsing::OnCopy) {
        return {ParseItemDocument(text), version};
    }
    if (auto xml = RefuseNonXml(text); !xml) {
        return {xml.error(), version};
    }
    auto parsed = ParseInPlace(text);
    if (!parsed.result) {
        // Parsing overwrote the text: the fault's line and column are counted in a fresh copy.
        return ReadItemFileAt(location, Parsing::OnCopy);
    }
    return {std::move(parsed.records), version};
}

} // namespace

// A 64-bit hash with the size: no accidental change goes unseen, and a list of any length is
// remembered in a few bytes.
ItemFileVersion ItemFileVersion::Of(std::string_view contents) {
    ItemFileVersion version;
    version.state_ = State::Read;
    version.size_ = contents.size();
    version.digest_ = std::hash<std::string_view>{}(contents);
    return version;
}

ItemFileVersion ItemFileVersion::Unreadable() {
    ItemFileVersion version;
    version.state_ = State::Unreadable;
    return version;
}

bool HideFlagFromText(std::string_view masked) {
    return EqualsIgnoringAsciiCase(Trim(masked, kWhitespace), "True");
}

bool EnabledFlagFromText(std::string_view enabled) {
    return !EqualsIgnoringAsciiCase(Trim(enabled, kWhitespace), "False");
}

bool WaitFlagFromText(std::string_view wait) {
    return HideFlagFromText(wait);
}

int DelayFromText(std::string_view delay) {
    const auto digits = Trim(delay, kWhitespace);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return 0;
    }
    long long seconds = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
    // Digits beyond any integer still say "longer than the largest delay".
    return parsed.ec == std::errc::result_out_of_range ? kMaxItemDelaySeconds
                                                       : ClampedDelay(seconds);
}

int ClampedDelay(long long seconds) {
    return static_cast<int>(std::clamp<long long>(seconds, 0, kMaxItemDelaySeconds));
}

std::string UnescapeStoredPath(std::string_view stored) {
    std::string path;
    path.reserve(stored.size());
    std::copy_if(stored.begin(), stored.end(), std::back_inserter(path),
                 [](char c) { return c != '\\'; });
    return path;
}

PathFault FindPathFault(std::string_view plain) {
    if (plain.find('\\') != std::string_view::npos) {
        return PathFault::Backslash;
    }
    if (FindNonXmlCharacterInValue(plain)) {
        return PathFault::NonXmlCharacter;
    }
    return PathFault::None;
}

Status CheckStoredPaths(const std::vector<ItemRecord>& records) {
    for (const auto& record : records) {
        if (const auto fault = FindNonXmlCharacterInValue(record.path)) {
            return Failure(Localized({"the path \"%1\" cannot be saved: %2",
                                      "le chemin \"%1\" ne peut pas être enregistré : %2"},
                                     {EscapeControls(record.path), fault->description}));
        }
    }
    return {};
}

std::string StorableName(std::string_view name) {
    return WithoutNonXmlCharacters(name);
}

std::string EscapeStoredPath(std::string_view plain) {
    std::string stored;
    stored.reserve(plain.size());
    for (const char c : plain) {
        if (c == ' ') {
            stored += '\\';
        }
        stored += c;
    }
    return stored;
}

ItemRecords ParseItemDocument(std::string_view text) {
    if (auto xml = RefuseNonXml(text); !xml) {
        return xml.error();
    }
    std::string scratch(text);
    auto parsed = ParseInPlace(scratch);
    if (!parsed.result) {
        return Malformed(parsed.result, text);
    }
    return std::move(parsed.records);
}

ItemFileRead ReadItemFile() {
    const auto location = ItemFileLocation();
    if (!location) {
        return NoItemFile();
    }
    return ReadItemFileAt(*location, Parsing::InPlace);
}

std::string SerializeItemDocument(const std::vector<ItemRecord>& records) {
    pugi::xml_document document;
    auto declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    auto apps = document.append_child("apps");
    for (const auto& record : records) {
        auto app = apps.append_child("app");
        app.append_attribute("appname") = StorableName(record.appname).c_str();
        app.append_attribute("path") = record.path.c_str();
        app.append_attribute("masked") = record.masked ? "True" : "False";
        // Only when off, so that a list with every item on is written as before.
        if (!record.enabled) {
            app.append_attribute("enabled") = "False";
        }
        if (const int delay = ClampedDelay(record.delaySeconds); delay > 0) {
            app.append_attribute("delay") = delay;
        }
        if (record.waitForWindow) {
            app.append_attribute("wait") = "True";
        }
    }
    StringWriter out;
    document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return std::move(out.text);
}

std::optional<ItemFileVersion> CurrentItemFileVersion() {
    const auto location = ItemFileLocation();
    if (!location) {
        return std::nullopt;
    }
    const auto contents = ReadWholeFile(*location, kMaxItemFileBytes);
    if (contents) {
        return ItemFileVersion::Of(*contents);
    }
    return contents.error().kind == ReadFault::Missing ? ItemFileVersion()
                                                       : ItemFileVersion::Unreadable();
}

Status WriteItemFile(const std::vector<ItemRecord>& records) {
    if (auto storable = CheckStoredPaths(records); !storable) {
        return storable;
    }
    return WriteItemDocument(SerializeItemDocument(records));
}

Status WriteItemDocument(std::string_view document) {
    const auto location = ItemFileLocation();
    if (!location) {
        return Failure(Localized(
            {"the item file has no location: neither XDG_CONFIG_HOME nor HOME is set",
             "le fichier des éléments n'a pas d'emplacement : ni XDG_CONFIG_HOME ni HOME n'est "
             "défini"}));
    }
    return ReplaceFileAtomically(*location, document);
}

} // namespace lunavel
