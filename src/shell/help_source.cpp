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

}  // namespace

HelpBuild buildHelpFile(std::string_view source) {
    std::map<int, std::vector<std::string>> pages;
    int page = -1;
    int number = 0;
    for (std::size_t start = 0; start <= source.size();) {
        std::size_t end = source.find('\n', start);
        if (end == std::string_view::npos) end = source.size();
        std::string_view raw = source.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.rfind("#", 0) == 0) continue;
        if (raw.rfind("@page ", 0) == 0) {
            const int next = std::atoi(std::string(raw.substr(6)).c_str());
            if (next < 0 || next > kLastPage) return {{}, lineError(number, "page numbers run from 0 to 999")};
            if (next <= page) return {{}, lineError(number, "page " + std::to_string(next) + " comes after page " + std::to_string(page))};
            page = next;
            pages[page];
            continue;
        }
        if (page < 0) {
            if (raw.find_first_not_of(' ') == std::string_view::npos) continue;
            return {{}, lineError(number, "text before the first \"@page N\"")};
        }
        std::string line;
        if (!toCp437(raw, line)) return {{}, lineError(number, "a character that code page 437 does not have")};
        if (line.size() > kHelpRecord) {
            return {{}, lineError(number, "a line of " + std::to_string(line.size()) + " characters; a help line holds at most 57")};
        }
        pages[page].push_back(line);
        if (pages[page].size() > static_cast<std::size_t>(kHelpPageLines) && !line.empty()) {
            return {{}, lineError(number, "page " + std::to_string(page) + " has more than 15 lines")};
        }
        if (pages[page].size() > static_cast<std::size_t>(kHelpPageLines)) pages[page].pop_back();
    }
    HelpBuild build;
    const int last = pages.empty() ? -1 : pages.rbegin()->first;
    for (int p = 0; p <= last; ++p) {
        std::vector<std::string> lines = pages[p];
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        for (int i = 0; i < kHelpPageLines; ++i) {
            std::string record = i < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(i)] : std::string();
            const bool inPage = i < static_cast<int>(lines.size());
            record.resize(kHelpRecord, ' ');
            if (inPage && record[0] == ' ') record[0] = kShownBlank;
            build.file += record;
        }
    }
    return build;
}

}  // namespace zeph
