#include "shell/menu_screens.hpp"

#include "shell/menu_frames.hpp"

#include <span>
#include <string>

#include "shell/console.hpp"
#include "shell/startup.hpp"
#include "utility/cell_routines.hpp"
#include "utility/setting_rules.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

void paintTexts(Context& ctx, std::span<const PlacedText> texts) {
    for (const PlacedText& t : texts) moveAndWrite(ctx, t.row, t.column, t.text, t.lineEnd);
}

void paintSides(Context& ctx, const std::string& side, int firstRow, int lastRow, int column, bool lineEnd) {
    for (int row = firstRow; row <= lastRow; ++row) moveAndWrite(ctx, row, column, side, lineEnd);
}

void clearInScreenColours(Context& ctx) {
    setColours(ctx, ctx.state.screenFore, ctx.state.screenBack);
    clearScreen(ctx);
}

// A text that must stay inside a frame whose right side is in column 64.
std::string cutToFrame(const std::string& text, int column) {
    const std::size_t room = static_cast<std::size_t>(64 - column);
    return text.size() <= room ? text : text.substr(0, room);
}

void paintMainMenu(Context& ctx) {
    clearInScreenColours(ctx);
    moveAndWrite(ctx, 6, 15, menuFrame(50).top, true);
    paintSides(ctx, menuFrame(50).side, 7, 24, 15, false);
    const PlacedText texts[] = {
        {7, 27, "3D GAMES FRONT END LOADER", true},
        {8, 15, menuFrame(50).rule, true},
        {9, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
        {10, 15, menuFrame(50).rule, true},
        {11, 25, "HELP FOR RUNNING GAMES MANUALLY", true},
        {12, 25, "SET UP DEFAULT PATHS\\VIEWERS", true},
        {13, 25, "RUN DOOM MISSION", true},
        {14, 25, "RUN DOOM2 MISSION", true},
        {15, 25, "RUN RISE OF THE TRIAD MISSION", true},
        {16, 25, "RUN DESCENT MISSION", true},
        {17, 25, "RUN WOLFENSTEIN MISSION", true},
        {18, 25, "RUN SPEAR OF DESTINY MISSION", true},
        {19, 25, "RUN HERETIC MISSION", true},
        {20, 25, "GAME SOLUTIONS/HINTS/CHEAT KEYS", true},
        {21, 25, "EXIT LOADER PROGRAM", true},
        {22, 15, menuFrame(50).rule, true},
        {23, 22, "HIT RETURN TO EXECUTE MARKED OPTION", false},
        {24, 15, menuFrame(50).bottom, false},
    };
    paintTexts(ctx, texts);
}

void paintHelpMenu(Context& ctx) {
    clearInScreenColours(ctx);
    moveAndWrite(ctx, 3, 15, menuFrame(50).top, true);
    paintSides(ctx, menuFrame(50).side, 4, 17, 15, false);
    const PlacedText texts[] = {
        {4, 20, "HOW DO I RUN A MISSION WITHOUT THIS CD?", true},
        {5, 15, menuFrame(50).rule, true},
        {6, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
        {7, 15, menuFrame(50).rule, true},
        {8, 25, "HELP FOR DOOM MISSIONS", true},
        {9, 25, "HELP FOR DOOM2 MISSIONS", true},
        {10, 25, "HELP FOR RISE OF THE TRIAD MISSIONS", true},
        {11, 25, "HELP FOR DESCENT MISSIONS", true},
        {12, 25, "HELP FOR WOLFENSTEIN MISSIONS", true},
        {13, 25, "HELP FOR SPEAR OF DESTINY MISSIONS", true},
        {14, 25, "HELP FOR HERETIC MISSIONS", true},
        {15, 15, menuFrame(50).rule, true},
        {16, 17, "HIT RETURN TO BRING UP HELP FOR SELECTED GAME", true},
        {17, 22, "HIT ESCAPE KEY TO RETURN TO MAIN MENU", true},
        {18, 15, menuFrame(50).bottom, false},
    };
    paintTexts(ctx, texts);
}

// The logged-on line names the whole directory when it fits inside the frame, else its end.
std::string loggedOnLine(const State& s) {
    const std::string head = "NOW LOGGED ON DRIVE " + s.loggedDrive + ":\\";
    const std::size_t room = static_cast<std::size_t>(64 - 19) - head.size();
    if (s.loggedDir.size() <= room) return head + s.loggedDir;
    return head + "..." + s.loggedDir.substr(s.loggedDir.size() - (room - 3));
}

void paintSetupMenu(Context& ctx) {
    State& s = ctx.state;
    clearInScreenColours(ctx);
    readLoggedDirectory(ctx);
    drawBox(ctx.screen, 5, 15, 18, 64, 1, packColour(s.screenFore, s.screenBack));
    const std::string loggedOn = loggedOnLine(s);
    const PlacedText texts[] = {
        {6, 19, loggedOn, true},
        {7, 15, menuFrame(50).rule, true},
        {8, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
        {9, 23, "HIT ESCAPE TO RETURN TO MAIN MENU", false},
        {10, 15, menuFrame(50).rule, true},
        {11, 25, "EDIT DEFAULT CD-ROM DRIVE LETTER", true},
        {12, 25, "EDIT GAME DRIVE & DIRECTORY LOCATIONS", true},
        {13, 25, "EDIT UNZIP\\VIEWER PROGRAM NAME & PATH", true},
        {14, 15, menuFrame(50).rule, true},
        {15, 22, "HIT RETURN TO EXECUTE MARKED OPTION", true},
        {16, 20, "HIT ESCAPE KEY TO RETURN TO MAIN MENU", true},
        {17, 28, "HIT F1 OR ? KEY FOR HELP", true},
    };
    paintTexts(ctx, texts);
}

void paintLetterGroupMenu(Context& ctx) {
    const State& s = ctx.state;
    clearScreen(ctx);
    moveAndWrite(ctx, 3, 15, menuFrame(50).top, true);
    paintSides(ctx, menuFrame(50).side, 4, 19, 15, false);
    const std::string cdLine = cutToFrame("CD ROM DRIVE IS CURRENTLY ON " + trimRight(s.settings[kCdRootSetting]), 23);
    const PlacedText texts[] = {
        {4, 19, "USE UP/DOWN CURSOR KEYS TO POSITION SETTING", true},
        {5, 23, "HIT ESCAPE TO RETURN TO MAIN MENU", true},
        {6, 23, cdLine, true},
        {7, 15, menuFrame(50).rule, true},
        {8, 23, "MISSIONS FROM LETTER 1 TO 9", true},
        {9, 23, "MISSIONS FROM LETTER A TO C", true},
        {10, 23, "MISSIONS FROM LETTER D TO F", true},
        {11, 23, "MISSIONS FROM LETTER G TO I", true},
        {12, 23, "MISSIONS FROM LETTER J TO L", true},
        {13, 23, "MISSIONS FROM LETTER M TO O", true},
        {14, 23, "MISSIONS FROM LETTER P TO R", true},
        {15, 23, "MISSIONS FROM LETTER S TO U", true},
        {16, 23, "MISSIONS FROM LETTER V TO Z", true},
        {17, 23, "COMBINATION MISSIONS", true},
        {18, 15, menuFrame(50).rule, true},
        {19, 22, "HIT RETURN TO SELECT MARKED OPTION", true},
        {20, 15, menuFrame(50).bottom, false},
    };
    paintTexts(ctx, texts);
}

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
    moveAndWrite(ctx, row, 39 - static_cast<int>(shown.size()), shown, true);
}

void writeValueLine(Context& ctx, int row, int setting, const std::string& label) {
    ctx.state.editValue = ctx.state.settings[static_cast<std::size_t>(setting)];
    writeValue(ctx, row, ctx.state.editValue);
    moveAndWrite(ctx, row, 39, label, true);
}

void writeHighlightedValue(Context& ctx, int settingOffset) {
    State& s = ctx.state;
    const int k = s.editRow[static_cast<std::size_t>(s.editScreen)];
    s.editValue = s.settings[static_cast<std::size_t>(k + settingOffset)];
    writeValue(ctx, k + 6, s.editValue);
}

void writeHighlightedInReverse(Context& ctx, int settingOffset) {
    const State& s = ctx.state;
    setColours(ctx, s.screenBack, s.screenFore);
    writeHighlightedValue(ctx, settingOffset);
    setColours(ctx, s.screenFore, s.screenBack);
}

void paintGamePaths(Context& ctx) {
    clearScreen(ctx);
    moveAndWrite(ctx, 1, 10, menuFrame(60).top, true);
    paintSides(ctx, menuFrame(60).side, 2, 13, 10, true);
    paintSettingsHeading(ctx);
    for (int k = 1; k <= 7; ++k) writeValueLine(ctx, k + 6, k, " = " + std::string(settingLabel(k)));
    moveAndWrite(ctx, 14, 10, menuFrame(60).bottom, false);
    writeHighlightedInReverse(ctx, 0);
}

void paintProgramPaths(Context& ctx) {
    clearScreen(ctx);
    moveAndWrite(ctx, 1, 10, menuFrame(66).top, true);
    paintSides(ctx, menuFrame(66).side, 2, 8, 10, true);
    paintSettingsHeading(ctx);
    moveAndWrite(ctx, 6, 10, menuFrame(66).rule, true);
    writeValueLine(ctx, 7, kUnpackerSetting,
                   " = " + std::string(settingLabel(kUnpackerSetting)) + " (UNZIP OR PKUNZIP)");
    writeValueLine(ctx, 8, kViewerSetting, " = " + std::string(settingLabel(kViewerSetting)));
    moveAndWrite(ctx, 9, 10, menuFrame(66).bottom, false);
    writeHighlightedInReverse(ctx, 8);
}

}  // namespace

void paintMenu(Context& ctx, int menu) {
    switch (menu) {
    case 1: paintMainMenu(ctx); break;
    case 2: paintHelpMenu(ctx); break;
    case 3: paintSetupMenu(ctx); break;
    case 5: paintLetterGroupMenu(ctx); break;
    case 6: paintGamePaths(ctx); break;
    case 7: writeHighlightedValue(ctx, 0); break;
    case 8: paintProgramPaths(ctx); break;
    case 9: writeHighlightedValue(ctx, 8); break;
    default: break;
    }
}

}  // namespace zeph
