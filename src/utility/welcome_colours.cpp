#include "utility/welcome_colours.hpp"

#include <array>

namespace zeph {
namespace {

// One number of 0 to 99 as written: digits only, no leading zero.
std::optional<int> smallNumber(std::string_view text) {
    if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] == '0')) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

bool readableColours(int fore, int back) {
    return fore >= 0 && fore <= 15 && back >= 0 && back <= 7 && fore != back && fore != back + 8;
}

std::optional<WelcomeColours> parseWelcomeColours(std::string_view text) {
    std::array<int, 4> values{};
    for (std::size_t k = 0; k < values.size(); ++k) {
        const std::size_t comma = text.find(',');
        if ((comma == std::string_view::npos) != (k + 1 == values.size())) return std::nullopt;
        const std::optional<int> value = smallNumber(text.substr(0, comma));
        if (!value) return std::nullopt;
        values[k] = *value;
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    const WelcomeColours colours{values[0], values[1], values[2], values[3]};
    if (!readableColours(colours.screenFore, colours.screenBack) ||
        !readableColours(colours.panelFore, colours.panelBack))
        return std::nullopt;
    return colours;
}

std::string formatWelcomeColours(const WelcomeColours& c) {
    return std::to_string(c.screenFore) + "," + std::to_string(c.screenBack) + "," + std::to_string(c.panelFore) + "," +
        std::to_string(c.panelBack);
}

}  // namespace zeph
