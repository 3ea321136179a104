#include "collection/level_text.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "utility/catalogue_line.hpp"
#include "utility/cp437.hpp"
#include "utility/text.hpp"

namespace zeph::collection {
namespace {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string collapseBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (isBlank(c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// "Key : value" with the key one of ours, in any case; the key's field, or nullptr.
std::string* fieldOf(LevelText& text, std::string_view line, std::string_view& value) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || line.empty() || isBlank(line[0])) return nullptr;
    const std::string key = upperAscii(collapseBlanks(line.substr(0, colon)));
    value = line.substr(colon + 1);
    if (key == "TITLE") return &text.title;
    if (key == "DESCRIPTION") return &text.description;
    if (key == "GAME") return &text.game;
    return nullptr;
}

void append(std::string& field, std::string_view more) {
    const std::string piece = collapseBlanks(more);
    if (piece.empty()) return;
    if (!field.empty()) field += ' ';
    field += piece;
}

// Upper case in code page 437, its accented small letters included; a small letter the code page
// has no capital of loses its accent (TITULO from Título).
std::string upperCp437(std::string text) {
    static constexpr std::pair<unsigned char, unsigned char> kPairs[] = {
        {0x87, 0x80}, {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x91, 0x92}, {0x94, 0x99},
        {0xA4, 0xA5}, {0x83, 'A'},  {0x85, 'A'},  {0xA0, 'A'},  {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},
        {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'},  {0xA1, 'I'},  {0x93, 'O'},  {0x95, 'O'},  {0xA2, 'O'},
        {0x96, 'U'},  {0x97, 'U'},  {0xA3, 'U'},  {0x98, 'Y'},
    };
    text = upperAscii(text);
    for (char& c : text) {
        for (const auto& [small, capital] : kPairs) {
            if (static_cast<unsigned char>(c) == small) c = static_cast<char>(capital);
        }
    }
    return text;
}

// The names the template's fields begin with, upper case: "Author(s)" and "Editor(s) used" are
// theirs too.
constexpr std::string_view kTemplateNames[] = {
    "TITLE",
    "FILENAME",
    "RELEASE DATE",
    "DATE",
    "AUTHOR",
    "EMAIL",
    "E-MAIL",
    "OTHER",
    "MISC",
    "DESCRIPTION",
    "ADDITIONAL CREDITS",
    "GAME",
    "MAP",
    "SINGLE PLAYER",
    "COOPERATIVE",
    "CO-OP",
    "DEATHMATCH",
    "DIFFICULTY",
    "NEW ",
    "DEHACKED",
    "DEMOS",
    "BASE",
    "BUILD TIME",
    "EDITOR",
    "KNOWN BUGS",
    "MAY NOT RUN",
    "WILL NOT RUN",
    "TESTED",
    "ADVANCED ENGINE",
    "PRIMARY PURPOSE",
    "ARCHIVE MAINTAINER",
    "UPDATE TO",
    "COPYRIGHT",
    "WEB",
    "HOMEPAGE",
    "ENGINE",
    "SOURCE PORT",
    "PORT",
};

// The template field a line starts, its name as written, or empty.
std::string templateName(std::string_view line, std::string_view& value) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon > 2 * kMostFieldNameBytes || line.empty() || isBlank(line[0]))
        return {};
    std::string name = collapseBlanks(line.substr(0, colon));
    const std::string upper = upperAscii(name);
    for (std::string_view known : kTemplateNames) {
        if (upper.rfind(known, 0) == 0) {
            value = line.substr(colon + 1);
            return name.substr(0, kMostFieldNameBytes);
        }
    }
    return {};
}

void appendCut(std::string& value, std::string_view more) {
    append(value, more);
    if (value.size() > kMostFieldValueBytes) value.resize(kMostFieldValueBytes);
}

}  // namespace

std::vector<DetailField> templateFields(std::string_view bytes) {
    const std::string text = textToCp437(bytes, true);
    std::vector<DetailField> fields;
    DetailField* current = nullptr;
    for (std::string_view line : splitLines(text)) {
        std::string_view value;
        const std::string name = templateName(line, value);
        const bool seen = std::any_of(fields.begin(), fields.end(),
                                      [&](const DetailField& f) { return upperAscii(f.name) == upperAscii(name); });
        if (!name.empty() && !seen && fields.size() < kMostDetailFields) {
            current = &fields.emplace_back(DetailField{name, {}});
            appendCut(current->value, value);
        } else if (name.empty() && current != nullptr && !line.empty() && isBlank(line[0])) {
            appendCut(current->value, line);
        } else {
            current = nullptr;
        }
    }
    std::erase_if(fields, [](const DetailField& f) { return f.value.empty(); });
    return fields;
}

LevelText readLevelText(std::string_view bytes) {
    // Line ends and the template's words are the same in every code page the texts come in.
    const std::string text = textToCp437(bytes, true);
    LevelText found;
    std::string* current = nullptr;
    for (std::string_view line : splitLines(text)) {
        std::string_view value;
        if (std::string* field = fieldOf(found, line, value)) {
            current = field;
            if (current->empty()) {
                append(*current, value);
            } else {
                current = nullptr;  // a second Title line: the first one holds
            }
        } else if (current == &found.description && !line.empty() && isBlank(line[0])) {
            append(*current, line);  // an indented continuation
        } else {
            current = nullptr;
        }
    }
    return found;
}

std::string catalogueDescription(const LevelText& text, std::string_view fallbackTitle) {
    std::string title = collapseBlanks(text.title);
    if (title.empty()) title = collapseBlanks(textToCp437(fallbackTitle));
    title = upperCp437(title);
    const std::string description = collapseBlanks(text.description);
    if (description.empty()) return title;
    return title + std::string(kTitleSeparator) + description;
}

}  // namespace zeph::collection
