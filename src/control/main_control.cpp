#include "control/main_control.hpp"

#include "control/menu_loop.hpp"
#include "control/mission_choice.hpp"
#include "control/settings_editor.hpp"
#include "control/settings_file.hpp"
#include "launch/chain_checks.hpp"
#include "launch/launch_scripts.hpp"
#include "shell/cd_drive_dialog.hpp"
#include "shell/console.hpp"
#include "shell/error_handler.hpp"
#include "shell/help_viewer.hpp"
#include "shell/menu_screens.hpp"
#include "utility/keys.hpp"
#include "utility/setting_rules.hpp"

namespace zeph {
namespace {

void startMainControl(State& s) {
    s.editScreen = 1;
    for (int i = 1; i <= 13; ++i) s.editRow[static_cast<std::size_t>(i)] = 1;
    // Two entries: with fewer than 36 the field editor's Alt+letter macros stay off.
    s.editMacros.assign(2, std::string());
}

void runHelpMenu(Context& ctx) {
    for (;;) {
        ctx.state.currentMenu = HelpContext::HelpMenu;
        if (runMenu(ctx, menuScreen(HelpContext::HelpMenu)) != BackOut::None) return;
        showHelp(ctx);
    }
}

void openSettingsEditor(Context& ctx, const SettingsScreen& screen) {
    ctx.state.currentMenu = screen.helpContext;
    ctx.state.editScreen = screen.editScreen;
    editSettings(ctx, screen);
}

void runSetupMenu(Context& ctx) {
    State& s = ctx.state;
    for (;;) {
        s.currentMenu = HelpContext::SetupMenu;
        setColours(ctx, s.screenFore, s.screenBack);
        clearScreen(ctx);
        if (runMenu(ctx, menuScreen(HelpContext::SetupMenu)) != BackOut::None) return;
        switch (s.menuSelection[3]) {
        case 1: askCdDrive(ctx); break;
        case 2: openSettingsEditor(ctx, kGamePathsScreen); break;
        case 3: openSettingsEditor(ctx, kProgramsScreen); break;
        default: break;
        }
        writeSettingsFile(ctx);
    }
}

// The game whose settings a main-menu entry's chain uses: 1 to 7, 0 for the solutions, -1 none.
int gameOfEntry(int entry) {
    if (entry >= 3 && entry <= 9) return entry - 2;
    return entry == 10 ? 0 : -1;
}

void showSettingFault(Context& ctx, const SettingFault& fault) {
    State& s = ctx.state;
    drawPanel(ctx, {9, 5, 16, 76, "Error!!!!"});
    std::string value = s.settings[static_cast<std::size_t>(fault.index)];
    if (value.size() > 66) value = value.substr(0, 63) + "...";
    const std::string heading = "THE SETTING " + std::string(settingLabel(fault.index)) + " CANNOT BE USED:";
    const std::string problem = "IT " + fault.problem;
    const PlacedText lines[] = {
        {10, 7, heading, true},
        {11, 7, value, true},
        {12, 7, problem, true},
        {14, 7, "CHANGE IT UNDER SET UP DEFAULT PATHS\\VIEWERS IN THE MAIN MENU.", true},
        {15, 7, "HIT ANY KEY TO RETURN TO THE MAIN MENU.", true},
    };
    for (const PlacedText& line : lines) moveAndWrite(ctx, line.row, line.column, line.text, line.lineEnd);
    waitKey(ctx);
    setColours(ctx, s.screenFore, s.screenBack);
}

// A chain runs only on settings its batch files can use: nothing is picked, marked or written
// on others.
bool settingsReadyFor(Context& ctx, int entry) {
    const int game = gameOfEntry(entry);
    if (game < 0) return true;
    const std::optional<SettingFault> fault = checkChainSettings(ctx.state, game);
    if (fault) showSettingFault(ctx, *fault);
    return !fault;
}

// Carries out the main menu's highlighted entry; false when it was the exit.
bool carryOutMainEntry(Context& ctx) {
    if (!settingsReadyFor(ctx, ctx.state.menuSelection[1])) return true;
    switch (ctx.state.menuSelection[1]) {
    case 1: runHelpMenu(ctx); break;
    case 2: runSetupMenu(ctx); break;
    case 3: runDoomChain(ctx, DoomGame::Doom); break;
    case 4: runDoomChain(ctx, DoomGame::Doom2); break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9: runGameChain(ctx, ctx.state.menuSelection[1]); break;
    case 10: runSolutionsChain(ctx); break;
    case 11: writeExitScript(ctx); return false;
    default: break;
    }
    return true;
}

}  // namespace

void mainControl(Context& ctx) {
    startMainControl(ctx.state);
    for (;;) {
        // Escape and Space cannot leave the program: the main menu comes back.
        if (runMenu(ctx, menuScreen(HelpContext::MainMenu)) != BackOut::None) continue;
        if (!carryOutMainEntry(ctx)) return;
    }
}

void runMainControl(Context& ctx) { runWithErrorHandler(ctx, mainControl); }

}  // namespace zeph
