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

namespace zeph {
namespace {

void openSettingsEditor(Context& ctx, const SettingsScreen& screen) {
    // Both values are set before the editor starts, because it finds its highlighted row through
    // editScreen.
    ctx.state.currentMenu = screen.helpContext;
    ctx.state.editScreen = screen.editScreen;
    editSettings(ctx, screen);
}

void showSettingFault(Context& ctx, const SettingFault& fault) {
    State& s = ctx.state;
    drawPanel(ctx, {9, 5, 16, 76, "Error!!!!"});
    std::string value = s.settings.value(fault.setting);
    if (value.size() > 66) value = value.substr(0, 63) + "...";
    const std::string heading = "THE SETTING " + std::string(fault.setting.label()) + " CANNOT BE USED:";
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
bool settingsReadyFor(Context& ctx, const MenuEntry& entry) {
    // An entry with a negative game number has no chain settings to check, so it passes at once.
    if (entry.game < 0) return true;
    const std::optional<SettingFault> fault = checkChainSettings(ctx.state, entry.game);
    if (fault) showSettingFault(ctx, *fault);
    return !fault;
}

enum class Carried { On, EndLoader };
// Declared ahead of its body because driveMenu and carryOut call each other.
Carried carryOut(Context& ctx, const MenuEntry& entry);

// Runs a menu, carrying out each entry chosen, until the user backs out of it or the loader ends.
Carried driveMenu(Context& ctx, HelpContext menu) {
    const MenuScreen& screen = menuScreen(menu);
    for (;;) {
        if (runMenu(ctx, screen) != BackOut::None) return Carried::On;
        if (carryOut(ctx, highlightedEntry(ctx.state, screen)) == Carried::EndLoader) return Carried::EndLoader;
    }
}

Carried carryOutSetting(Context& ctx, EntryAction action) {
    if (action == EntryAction::CdDrive) askCdDrive(ctx);
    if (action == EntryAction::GamePaths) openSettingsEditor(ctx, kGamePathsScreen);
    if (action == EntryAction::ProgramPaths) openSettingsEditor(ctx, kProgramsScreen);
    // The file is written after each of these actions, whether or not the user changed a value.
    writeSettingsFile(ctx);
    return Carried::On;
}

Carried carryOut(Context& ctx, const MenuEntry& entry) {
    // A refused entry still gives On, so the menu it was chosen from comes back after the error
    // panel.
    if (!settingsReadyFor(ctx, entry)) return Carried::On;
    switch (entry.action) {
    case EntryAction::HelpMenu: return driveMenu(ctx, HelpContext::HelpMenu);
    case EntryAction::SetupMenu: return driveMenu(ctx, HelpContext::SetupMenu);
    case EntryAction::Missions: runMissionChain(ctx, gameRow(entry.game)); break;
    case EntryAction::Solutions: runSolutionsChain(ctx); break;
    // The exit script is written first, then EndLoader unwinds the menus however deeply they are
    // nested.
    case EntryAction::ExitLoader: writeExitScript(ctx); return Carried::EndLoader;
    case EntryAction::GameHelp: showHelp(ctx); break;
    case EntryAction::CdDrive:
    case EntryAction::GamePaths:
    case EntryAction::ProgramPaths: return carryOutSetting(ctx, entry.action);
    case EntryAction::None: break;
    }
    return Carried::On;
}

}  // namespace

void startMainControl(State& s) {
    s.editScreen = 1;
    // editRow is indexed by the edit screen's number, counted from 1, so slot 0 is not touched.
    // The value 1 makes a screen open with its top row highlighted.
    for (int i = 1; i <= 13; ++i) s.editRow[static_cast<std::size_t>(i)] = 1;
    // Two entries: with fewer than 36 the field editor's Alt+letter macros stay off.
    s.editMacros.assign(2, std::string());
}

void mainControl(Context& ctx) {
    // Done once, outside the loop, so a settings screen opened again later still has the row that
    // was highlighted last.
    startMainControl(ctx.state);
    // Escape and Space cannot leave the program: the main menu comes back.
    while (driveMenu(ctx, HelpContext::MainMenu) != Carried::EndLoader) {}
}

void runMainControl(Context& ctx) { runWithErrorHandler(ctx, mainControl); }

}  // namespace zeph
