#include "shell/help_viewer.hpp"

#include "shell/console.hpp"
#include "shell/menu_screens.hpp"
#include "utility/cell_routines.hpp"
#include "utility/drive_routines.hpp"

namespace zeph {
namespace {

constexpr const char* kHelpFile = "ZEPH.HLP";

bool awayFromStart(const State& s) { return s.loggedDrive != s.startDrive || s.loggedDir != s.startDir; }

void goTo(Context& ctx, const std::string& drive, const std::string& directory) {
    setDrive(ctx.disk, drive);
    // The stored directory has no leading backslash, so it is added here. The path names no drive,
    // which is why the drive is set first.
    ctx.disk.changeDirectory("\\" + directory);
}

void showPage(Context& ctx, const std::vector<std::string>& lines) {
    State& s = ctx.state;
    const ScreenCells saved = saveScreen(ctx.screen);
    const int n = static_cast<int>(lines.size());
    // Centres the panel on row 12: 15 lines give top 5 and bottom 21, with text in rows 6 to 20.
    const int top = 12 - n / 2;
    drawPanel(ctx, {top, 10, top + n + 1, 68, "Hit any key to exit help screen."});
    for (int i = 1; i <= n; ++i) moveAndWrite(ctx, top + i, 12, lines[static_cast<std::size_t>(i - 1)], true);
    readKey(ctx);
    restoreScreen(ctx.screen, saved);
    setColours(ctx, s.screenFore, s.screenBack);
}

void showMissingFile(Context& ctx) {
    drawPanel(ctx, {12, 10, 14, 68, "Help File Not Found"});
    moveCursor(ctx, 13, 12);
    writeText(ctx, "HELP FILE ");
    writeText(ctx, kHelpFile);
    writeLine(ctx, " NOT AVAILABLE");
    readKey(ctx);
}

}  // namespace

int helpPageFor(const State& s) {
    switch (s.currentMenu) {
    case HelpContext::MainMenu:
    case HelpContext::HelpMenu:
    case HelpContext::SetupMenu: return helpPageOf(s, menuScreen(s.currentMenu));
    case HelpContext::LetterGroupHelp: return helpPageOf(s, menuScreen(HelpContext::DoomLists));
    case HelpContext::DoomLists: return 23;
    case HelpContext::SolutionsList: return 24;
    case HelpContext::WolfLists: return 25;
    case HelpContext::DescentList: return 26;
    case HelpContext::TriadList: return 27;
    case HelpContext::GamePathsHelp: return 20;
    default: return 0;
    }
}

std::vector<std::string> helpPageLines(const std::string& file, int page) {
    std::vector<std::string> lines;
    for (int i = 1; i <= kHelpPageLines; ++i) {
        const std::size_t offset =
            (static_cast<std::size_t>(page) * kHelpPageLines + static_cast<std::size_t>(i) - 1) * kHelpRecord;
        // A record past the end of the file ends the page as a blank one would.
        if (offset + kHelpRecord > file.size()) break;
        std::string record = file.substr(offset, kHelpRecord);
        if (record[0] == ' ') break;
        lines.push_back(std::move(record));
    }
    return lines;
}

void showHelpUnder(Context& ctx, HelpContext menu, HelpContext context) {
    State& s = ctx.state;
    if (s.currentMenu == menu) s.currentMenu = context;
    showHelp(ctx);
    // Put back only if the context is still the one set above.
    if (s.currentMenu == context) s.currentMenu = menu;
}

void showHelp(Context& ctx) { showHelpPage(ctx, helpPageFor(ctx.state)); }

void showHelpPage(Context& ctx, int page) {
    const State& s = ctx.state;
    if (awayFromStart(s)) goTo(ctx, s.startDrive, s.startDir);
    if (fileExists(ctx.disk, kHelpFile) == 0) {
        showMissingFile(ctx);
    } else {
        showPage(ctx, helpPageLines(ctx.disk.readAll(kHelpFile), page));
    }
    if (awayFromStart(s)) goTo(ctx, s.loggedDrive, s.loggedDir);
}

}  // namespace zeph
