// The colours chosen at zeph's welcome screen: the screen's text and background, the panels'
// text and background. zeph writes them into the launch record; zeph-run hands them back with
// --colours so that zeph comes back in them without asking again.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace zeph {

struct WelcomeColours {
    int screenFore = 7;
    int screenBack = 1;
    int panelFore = 15;
    int panelBack = 4;
    bool operator==(const WelcomeColours&) const = default;
};

// A pair the welcome screen can reach: text 0 to 15 on background 0 to 7, the text neither the
// background nor its bright form.
bool readableColours(int fore, int back);

// "7,1,15,4": four decimal numbers apart by commas, no blanks, signs or leading zeros, each pair
// readable; nothing for anything else.
std::optional<WelcomeColours> parseWelcomeColours(std::string_view text);
std::string formatWelcomeColours(const WelcomeColours& colours);

}  // namespace zeph
