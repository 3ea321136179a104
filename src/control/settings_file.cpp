#include "control/settings_file.hpp"

#include <array>
#include <span>

#include "shell/startup.hpp"
#include "utility/dos_error.hpp"
#include "utility/settings.hpp"

namespace zeph {
namespace {

constexpr std::size_t kLongestValue = 255;

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Steps over one delimiter: a comma, or a line end in any of its forms.
std::size_t skipDelimiter(std::string_view text, std::size_t pos) {
    // At the end of the text there is nothing to step over, so the last value needs no line end
    // after it.
    if (pos >= text.size()) return pos;
    if (text[pos] == ',') return pos + 1;
    // CR LF has to count as one delimiter: taken as two, it would put an empty value after every
    // line.
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') return pos + 2;
    return pos + 1;
}

std::size_t findDelimiter(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != ',' && !isLineEnd(text[pos])) ++pos;
    return pos;
}

}  // namespace

std::vector<std::string> readListItems(std::string_view text, std::size_t wanted) {
    // Ctrl+Z marks the end of a DOS text file.
    if (const std::size_t end = text.find('\x1a'); end != std::string_view::npos) text = text.substr(0, end);
    std::vector<std::string> values;
    std::size_t pos = 0;
    while (values.size() < wanted) {
        while (pos < text.size() && text[pos] == ' ') ++pos;
        // Only a text that is used up ends the list early. At a delimiter the loop goes on and
        // stores an empty value: A,,B gives A, an empty value and B.
        if (pos >= text.size()) break;
        std::string value;
        if (text[pos] == '"') {
            std::size_t close = pos + 1;
            while (close < text.size() && text[close] != '"' && !isLineEnd(text[close])) ++close;
            value = std::string(text.substr(pos + 1, close - pos - 1));
            // Whatever stands between the closing quote and the next delimiter is dropped:
            // "C:\DOOM"X,Y gives C:\DOOM and then Y. A quote left open ends with its line.
            pos = findDelimiter(text, close);
        } else {
            const std::size_t end = findDelimiter(text, pos);
            value = std::string(text.substr(pos, end - pos));
            pos = end;
        }
        pos = skipDelimiter(text, pos);
        // The position is already past the whole value, so the characters cut off here are lost
        // and do not turn up as the next value.
        if (value.size() > kLongestValue) value.resize(kLongestValue);
        values.push_back(std::move(value));
    }
    return values;
}

namespace {

// Which settings a short file lacks, in order, and how to complete it.
std::string missingSettings(const std::string& folder, std::size_t present) {
    static constexpr std::array<Setting, kSettingsCount> kOrder = Setting::inFileOrder();
    std::string missing;
    for (const Setting setting : std::span(kOrder).subspan(present)) {
        if (!missing.empty()) missing += ", ";
        missing += std::string(setting.label()) + " (such as " + Settings::defaults().value(setting) + ")";
    }
    return std::string(kSettingsFile) + " in " + folder + " holds only " + std::to_string(present) + " of its " +
        std::to_string(kSettingsCount) + " settings. Missing, in this order: " + missing +
        ". Add each on a line of its own at the end of the file, then start zeph again.";
}

}  // namespace

void readSettingsFile(Context& ctx) {
    const std::string folder = ctx.disk.currentHostDirectory().string();
    std::string content;
    try {
        content = ctx.disk.readAll(kSettingsFile);
    } catch (const DosFailure& failure) {
        const std::string why = failure.code() == static_cast<int>(DosError::FileNotFound)
            ? "not found"
            : "cannot be read (" + describeDosError(failure.code()) + ")";
        throw StartupFailure(std::string(kSettingsFile) + " " + why + " in " + folder);
    }
    const std::vector<std::string> values = readListItems(content, kSettingsCount);
    if (values.size() < kSettingsCount) throw StartupFailure(missingSettings(folder, values.size()));
    ctx.state.settings = Settings::fromLines(values);
}

void writeSettingsFile(Context& ctx) { ctx.disk.replaceFile(kSettingsFile, ctx.state.settings.fileText()); }

}  // namespace zeph
