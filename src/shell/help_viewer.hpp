// Help pages from ZEPH.HLP for the menu or list on screen. The file is records of 57 characters
// in pages of 15; a page ends early at a record that begins with a blank.
#pragma once
#include <string>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

inline constexpr std::size_t kHelpRecord = 57;
inline constexpr int kHelpPageLines = 15;

// The page for the menu or list on screen (currentMenu) and, in the main, help and setup
// menus, the highlighted entry. The letter-group menu's page is filed under LetterGroupHelp, as
// its context is also the DOOM lists'.
int helpPageFor(const State& state);

// The lines of a page of help file contents: up to the first record beginning with a blank or
// past the end of the file.
std::vector<std::string> helpPageLines(const std::string& file, int page);

// Shows helpPageFor's page, or a given one, over the screen until a key; then the screen as it was.
void showHelp(Context& ctx);
void showHelpPage(Context& ctx, int page);

// showHelp for a screen whose help page is filed under another context: while menu is on
// screen, the page of context is shown.
void showHelpUnder(Context& ctx, HelpContext menu, HelpContext context);

}  // namespace zeph
