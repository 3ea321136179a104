#include "shell/help_source.hpp"

#include <map>
#include <vector>

#include "shell/help_viewer.hpp"
#include "utility/cp437.hpp"

namespace zeph {
namespace {

constexpr char kShownBlank = '\xFF';
constexpr int kLastPage = 999;

// UTF-8 to code page 437; false when a character has no place in it.
bool toCp437(std::string_view utf8, std::string& out) {
    while (!utf8.empty()) {
        char32_t ch = 0;
        std::size_t length = 0;
        if (decodeUtf8(utf8, ch, length) != Utf8::Whole) return false;
        const int code = unicodeToCp437(ch);
        if (code < 32 || code == 127) return false;
        out += static_cast<char>(code);
        utf8.remove_prefix(length);
    }
    return true;
}

std::string lineError(int number, const std::string& what) { return "line " + std::to_string(number) + ": " + what; }

using Pages = std::map<int, std::vector<std::string>>;

// The pages read so far and the one being filled (-1 before the first "@page N").
struct PageReader {
    Pages pages;
    int page = -1;
};

// "@page N": pages come in rising order from 0 to 999. An error text, or empty.
std::string takePageHeading(PageReader& r, std::string_view raw, int number) {
    const int next = std::atoi(std::string(raw.substr(6)).c_str());
    if (next < 0 || next > kLastPage) return lineError(number, "page numbers run from 0 to 999");
    if (next <= r.page) {
        return lineError(number, "page " + std::to_string(next) + " comes after page " + std::to_string(r.page));
    }
    r.page = next;
    r.pages[r.page];
    return {};
}

// A line of text for the current page; blank lines past the 15th are dropped.
std::string takeTextLine(PageReader& r, std::string_view raw, int number) {
    if (r.page < 0) {
        if (raw.find_first_not_of(' ') == std::string_view::npos) return {};
        return lineError(number, "text before the first \"@page N\"");
    }
    std::string line;
    if (!toCp437(raw, line)) return lineError(number, "a character that code page 437 does not have");
    if (line.size() > kHelpRecord) {
        return lineError(number,
                         "a line of " + std::to_string(line.size()) + " characters; a help line holds at most 57");
    }
    std::vector<std::string>& lines = r.pages[r.page];
    lines.push_back(line);
    if (lines.size() <= static_cast<std::size_t>(kHelpPageLines)) return {};
    if (!line.empty()) return lineError(number, "page " + std::to_string(r.page) + " has more than 15 lines");
    lines.pop_back();
    return {};
}

std::string takeSourceLine(PageReader& r, std::string_view raw, int number) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.rfind('#', 0) == 0) return {};
    if (raw.rfind("@page ", 0) == 0) return takePageHeading(r, raw, number);
    return takeTextLine(r, raw, number);
}

// Every page from 0 to the last as 15 records of 57 characters; a shown line that begins with a
// blank starts with character 255 instead, so that it does not end its page.
std::string helpRecords(const Pages& pages) {
    std::string file;
    const int last = pages.empty() ? -1 : pages.rbegin()->first;
    for (int p = 0; p <= last; ++p) {
        const auto page = pages.find(p);
        std::vector<std::string> lines = page != pages.end() ? page->second : std::vector<std::string>{};
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (int i = 0; i < kHelpPageLines; ++i) {
            const bool inPage = i < static_cast<int>(lines.size());
            std::string record = inPage ? lines[static_cast<std::size_t>(i)] : std::string();
            record.resize(kHelpRecord, ' ');
            if (inPage && record[0] == ' ') record[0] = kShownBlank;
            file += record;
        }
    }
    return file;
}

}  // namespace

HelpBuild buildHelpFile(std::string_view source) {
    PageReader reader;
    int number = 0;
    for (std::size_t start = 0; start <= source.size();) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        const std::string error = takeSourceLine(reader, source.substr(start, end - start), ++number);
        if (!error.empty()) return {{}, error};
        start = end + 1;
    }
    HelpBuild build;
    build.file = helpRecords(reader.pages);
    return build;
}

}  // namespace zeph
