#include "shell/menu_screens.hpp"

#include "shell/menu_frames.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "shell/console.hpp"
#include "shell/startup.hpp"
#include "utility/cell_routines.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

void paintTexts(Context& ctx, std::span<const PlacedText> texts) {
    for (const PlacedText& t : texts) moveAndWrite(ctx, t.row, t.column, t.text, t.lineEnd);
}

// Both rows are included. side is a full frame line with blanks between its borders, so it wipes
// what stood inside the frame.
void paintSides(Context& ctx, const std::string& side, int firstRow, int lastRow, int column, bool lineEnd) {
    for (int row = firstRow; row <= lastRow; ++row) moveAndWrite(ctx, row, column, side, lineEnd);
}

void clearInScreenColours(Context& ctx) {
    // The colours are set before the clear so that the emptied screen takes them.
    setColours(ctx, ctx.state.screenFore, ctx.state.screenBack);
    clearScreen(ctx);
}

// A text that must stay inside a frame whose right side is in column 64.
std::string cutToFrame(const std::string& text, int column) {
    // Counts the columns from the text's start up to 63: a text at column 23 has room for 41
    // characters.
    const std::size_t room = static_cast<std::size_t>(64 - column);
    return text.size() <= room ? text : text.substr(0, room);
}

// The logged-on line names the whole directory when it fits inside the frame, else its end.
std::string loggedOnLine(const State& s) {
    const std::string head = "NOW LOGGED ON DRIVE " + s.loggedDrive + ":\\";
    // The line starts in column 19, which leaves 45 characters. With a one-letter drive the head
    // takes 23, so a directory of up to 22 is shown whole; a longer one becomes three dots and its
    // last 19 characters.
    const std::size_t room = static_cast<std::size_t>(64 - 19) - head.size();
    if (s.loggedDir.size() <= room) return head + s.loggedDir;
    return head + "..." + s.loggedDir.substr(s.loggedDir.size() - (room - 3));
}

// Reads the drive and directory again at each painting, so State's loggedDrive and loggedDir are
// refreshed as a side effect.
std::string setupHeadline(Context& ctx) {
    readLoggedDirectory(ctx);
    return loggedOnLine(ctx.state);
}

std::string letterGroupHeadline(Context& ctx) {
    return cutToFrame("CD ROM DRIVE IS CURRENTLY ON " + trimRight(ctx.state.settings.cdRoot()), 23);
}

// Written at column 15 this reaches column 64, so its end pieces land on the side borders and join
// them.
const std::string& rule() { return menuFrame(50).rule; }

MenuScreen mainMenu() {
    return {.context = HelpContext::MainMenu,
            .firstHelpPage = 1,
            .pagePerEntry = true,
            .border = MenuScreen::Border::Frame,
            .top = 6,
            .bottom = 24,
            .inScreenColours = true,
            .above = {{7, 27, "3D GAMES FRONT END LOADER", true},
                      {8, 15, rule(), true},
                      {9, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
                      {10, 15, rule(), true}},
            .firstEntryRow = 11,
            .entryColumn = 25,
            .entries = {{"HELP FOR RUNNING GAMES MANUALLY", EntryAction::HelpMenu},
                        {"SET UP DEFAULT PATHS\\VIEWERS", EntryAction::SetupMenu},
                        {"RUN DOOM MISSION", EntryAction::Missions, 1},
                        {"RUN DOOM2 MISSION", EntryAction::Missions, 2},
                        {"RUN RISE OF THE TRIAD MISSION", EntryAction::Missions, 3},
                        {"RUN DESCENT MISSION", EntryAction::Missions, 4},
                        {"RUN WOLFENSTEIN MISSION", EntryAction::Missions, 5},
                        {"RUN SPEAR OF DESTINY MISSION", EntryAction::Missions, 6},
                        {"RUN HERETIC MISSION", EntryAction::Missions, 7},
                        {"GAME SOLUTIONS/HINTS/CHEAT KEYS", EntryAction::Solutions, 0},
                        {"EXIT LOADER PROGRAM", EntryAction::ExitLoader}},
            .below = {{22, 15, rule(), true}, {23, 22, "HIT RETURN TO EXECUTE MARKED OPTION", false}}};
}

MenuScreen helpMenu() {
    return {.context = HelpContext::HelpMenu,
            .firstHelpPage = 12,
            .pagePerEntry = true,
            .border = MenuScreen::Border::Frame,
            .top = 3,
            .bottom = 18,
            .inScreenColours = true,
            .above = {{4, 20, "HOW DO I RUN A MISSION WITHOUT THIS CD?", true},
                      {5, 15, rule(), true},
                      {6, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
                      {7, 15, rule(), true}},
            .firstEntryRow = 8,
            .entryColumn = 25,
            .entries = {{"HELP FOR DOOM MISSIONS", EntryAction::GameHelp},
                        {"HELP FOR DOOM2 MISSIONS", EntryAction::GameHelp},
                        {"HELP FOR RISE OF THE TRIAD MISSIONS", EntryAction::GameHelp},
                        {"HELP FOR DESCENT MISSIONS", EntryAction::GameHelp},
                        {"HELP FOR WOLFENSTEIN MISSIONS", EntryAction::GameHelp},
                        {"HELP FOR SPEAR OF DESTINY MISSIONS", EntryAction::GameHelp},
                        {"HELP FOR HERETIC MISSIONS", EntryAction::GameHelp}},
            .below = {{15, 15, rule(), true},
                      {16, 17, "HIT RETURN TO BRING UP HELP FOR SELECTED GAME", true},
                      {17, 22, "HIT ESCAPE KEY TO RETURN TO MAIN MENU", true}}};
}

MenuScreen setupMenu() {
    return {.context = HelpContext::SetupMenu,
            .firstHelpPage = 19,
            .pagePerEntry = true,
            .border = MenuScreen::Border::Box,
            .top = 5,
            .bottom = 18,
            .inScreenColours = true,
            .above = {{7, 15, rule(), true},
                      {8, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
                      {9, 23, "HIT ESCAPE TO RETURN TO MAIN MENU", false},
                      {10, 15, rule(), true}},
            .headline = setupHeadline,
            .headlineRow = 6,
            .headlineColumn = 19,
            .firstEntryRow = 11,
            .entryColumn = 25,
            .entries = {{"EDIT DEFAULT CD-ROM DRIVE LETTER", EntryAction::CdDrive},
                        {"EDIT GAME DRIVE & DIRECTORY LOCATIONS", EntryAction::GamePaths},
                        {"EDIT UNZIP\\VIEWER PROGRAM NAME & PATH", EntryAction::ProgramPaths}},
            .below = {{14, 15, rule(), true},
                      {15, 22, "HIT RETURN TO EXECUTE MARKED OPTION", true},
                      {16, 20, "HIT ESCAPE KEY TO RETURN TO MAIN MENU", true},
                      {17, 28, "HIT F1 OR ? KEY FOR HELP", true}}};
}

MenuScreen letterGroupMenu() {
    return {.context = HelpContext::DoomLists,
            .firstHelpPage = 22,
            .pagePerEntry = false,
            .border = MenuScreen::Border::Frame,
            .top = 3,
            .bottom = 20,
            .inScreenColours = false,
            .above = {{4, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
                      {5, 23, "HIT ESCAPE TO RETURN TO MAIN MENU", true},
                      {7, 15, rule(), true}},
            .headline = letterGroupHeadline,
            .headlineRow = 6,
            .headlineColumn = 23,
            .firstEntryRow = 8,
            .entryColumn = 23,
            .entries = {{"MISSIONS FROM LETTER 1 TO 9"},
                        {"MISSIONS FROM LETTER A TO C"},
                        {"MISSIONS FROM LETTER D TO F"},
                        {"MISSIONS FROM LETTER G TO I"},
                        {"MISSIONS FROM LETTER J TO L"},
                        {"MISSIONS FROM LETTER M TO O"},
                        {"MISSIONS FROM LETTER P TO R"},
                        {"MISSIONS FROM LETTER S TO U"},
                        {"MISSIONS FROM LETTER V TO Z"},
                        {"COMBINATION MISSIONS"}},
            .below = {{18, 15, rule(), true}, {19, 22, "HIT RETURN TO SELECT MARKED OPTION", true}}};
}

// The lines in row order, the headline among them where its row falls.
void paintLines(Context& ctx, const MenuScreen& screen, const std::string& headline) {
    // A copy, because the screen is shared and constant while the headline and entries have to be
    // merged in.
    std::vector<PlacedText> lines = screen.above;
    if (screen.headline != nullptr) lines.push_back({screen.headlineRow, screen.headlineColumn, headline, true});
    for (std::size_t k = 0; k < screen.entries.size(); ++k) {
        lines.push_back({screen.firstEntryRow + static_cast<int>(k), screen.entryColumn, screen.entries[k].text, true});
    }
    lines.insert(lines.end(), screen.below.begin(), screen.below.end());
    // The headline was appended after the lines above the entries, so in the letter-group menu row
    // 6 follows row 7 until this sort. Being stable, it keeps lines of the same row in the order
    // they were added.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const PlacedText& a, const PlacedText& b) { return a.row < b.row; });
    paintTexts(ctx, lines);
}

// Draws the 60-column rule in row 6. It writes over the side lines, so the frame must be on screen
// first.
void paintSettingsHeading(Context& ctx) {
    const PlacedText texts[] = {
        {2, 18, "DEFAULT DRIVE LOCATIONS AND DIRECTORY NAMES", true},
        {3, 15, "USE UP/DOWN CURSOR KEYS TO MOVE HIGHLIGHTED VALUE", true},
        {4, 18, "HIT NUMBER KEYS TO CHANGE HIGHLIGHTED VALUE", true},
        {5, 28, "HIT ESCAPE FOR MAIN MENU", true},
        {6, 10, menuFrame(60).rule, true},
    };
    paintTexts(ctx, texts);
}

// A value ends in column 38. One longer than the field (only a hand-edited DRIVES.DAT holds such)
// shows its last characters, as the field editor edits them.
void writeValue(Context& ctx, int row, const std::string& value) {
    std::string shown = trimBoth(value);
    if (shown.size() > kShownValueWidth) shown = shown.substr(shown.size() - kShownValueWidth);
    // Right-aligns the value against its label: 5 characters start in column 34, the full 28 in
    // column 11, just inside the border in column 10.
    moveAndWrite(ctx, row, 39 - static_cast<int>(shown.size()), shown, true);
}

void writeValueLine(Context& ctx, int row, Setting setting, std::string_view labelEnd = "") {
    writeValue(ctx, row, ctx.state.settings.value(setting));
    moveAndWrite(ctx, row, 39, " = " + std::string(setting.label()) + std::string(labelEnd), true);
}

// Before the settings editor first runs, no row of the screen is highlighted.
void writeHighlightedValue(Context& ctx, std::span<const Setting> rows) {
    State& s = ctx.state;
    const int k = s.editRow[static_cast<std::size_t>(s.editScreen)];
    if (k < 1 || static_cast<std::size_t>(k) > rows.size()) return;
    writeValue(ctx, k + 6, s.settings.value(rows[static_cast<std::size_t>(k - 1)]));
}

void writeHighlightedInReverse(Context& ctx, std::span<const Setting> rows) {
    const State& s = ctx.state;
    setColours(ctx, s.screenBack, s.screenFore);
    writeHighlightedValue(ctx, rows);
    setColours(ctx, s.screenFore, s.screenBack);
}

void paintGamePaths(Context& ctx) {
    clearScreen(ctx);
    moveAndWrite(ctx, 1, 10, menuFrame(60).top, true);
    paintSides(ctx, menuFrame(60).side, 2, 13, 10, true);
    paintSettingsHeading(ctx);
    int row = 7;
    for (const Setting setting : kGamePathRows) writeValueLine(ctx, row++, setting);
    moveAndWrite(ctx, 14, 10, menuFrame(60).bottom, false);
    writeHighlightedInReverse(ctx, kGamePathRows);
}

void paintProgramPaths(Context& ctx) {
    clearScreen(ctx);
    moveAndWrite(ctx, 1, 10, menuFrame(66).top, true);
    paintSides(ctx, menuFrame(66).side, 2, 8, 10, true);
    paintSettingsHeading(ctx);
    moveAndWrite(ctx, 6, 10, menuFrame(66).rule, true);
    writeValueLine(ctx, 7, kProgramRows[0], " (UNZIP OR PKUNZIP)");
    writeValueLine(ctx, 8, kProgramRows[1]);
    moveAndWrite(ctx, 9, 10, menuFrame(66).bottom, false);
    writeHighlightedInReverse(ctx, kProgramRows);
}

}  // namespace

const MenuScreen& menuScreen(HelpContext context) {
    // The four screens are built on the first call and live until the program ends, so callers may
    // keep the reference.
    static const MenuScreen kMain = mainMenu(), kHelp = helpMenu(), kSetup = setupMenu(), kLetters = letterGroupMenu();
    switch (context) {
    case HelpContext::MainMenu: return kMain;
    case HelpContext::HelpMenu: return kHelp;
    case HelpContext::SetupMenu: return kSetup;
    // Any other context gets the letter groups, not an error.
    default: return kLetters;
    }
}

// A menu's number is its slot in menuSelection.
int& selectionOf(State& s, const MenuScreen& screen) {
    return s.menuSelection.at(static_cast<std::size_t>(contextNumber(screen.context)));
}

int selectionOf(const State& s, const MenuScreen& screen) {
    return s.menuSelection.at(static_cast<std::size_t>(contextNumber(screen.context)));
}

int helpPageOf(const State& s, const MenuScreen& screen) {
    return screen.pagePerEntry ? screen.firstHelpPage + selectionOf(s, screen) - 1 : screen.firstHelpPage;
}

void paintMenuScreen(Context& ctx, const MenuScreen& screen) {
    if (screen.inScreenColours) {
        clearInScreenColours(ctx);
    } else {
        clearScreen(ctx);
    }
    // Made before anything is drawn, because making it may read the disk and change State.
    const std::string headline = screen.headline != nullptr ? screen.headline(ctx) : std::string();
    if (screen.border == MenuScreen::Border::Box) {
        drawBox(ctx.screen, screen.top, 15, screen.bottom, 64, 1,
                packColour(ctx.state.screenFore, ctx.state.screenBack));
    } else {
        moveAndWrite(ctx, screen.top, 15, menuFrame(50).top, true);
        // The sides run through the bottom row too; the bottom border written at the end replaces
        // that last one.
        paintSides(ctx, menuFrame(50).side, screen.top + 1, screen.bottom, 15, false);
    }
    paintLines(ctx, screen, headline);
    if (screen.border == MenuScreen::Border::Frame) moveAndWrite(ctx, screen.bottom, 15, menuFrame(50).bottom, false);
}

void paintMenu(Context& ctx, int menu) {
    switch (menu) {
    case 1: paintMenuScreen(ctx, menuScreen(HelpContext::MainMenu)); break;
    case 2: paintMenuScreen(ctx, menuScreen(HelpContext::HelpMenu)); break;
    case 3: paintMenuScreen(ctx, menuScreen(HelpContext::SetupMenu)); break;
    case 5: paintMenuScreen(ctx, menuScreen(HelpContext::DoomLists)); break;
    case 6: paintGamePaths(ctx); break;
    case 7: writeHighlightedValue(ctx, kGamePathRows); break;
    case 8: paintProgramPaths(ctx); break;
    case 9: writeHighlightedValue(ctx, kProgramRows); break;
    default: break;
    }
}

}  // namespace zeph
