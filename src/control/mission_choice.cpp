#include "control/mission_choice.hpp"

#include "control/catalogue.hpp"
#include "control/main_control.hpp"
#include "control/add_on_choice.hpp"
#include "launch/games.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "shell/console.hpp"

namespace zeph {
namespace {

struct LetterGroup {
    const char* suffix;
    const char* cdDir;
};

constexpr LetterGroup kLetterGroups[] = {
    {"1-9.DAT", "WADS-1-9\\"}, {"A-C.DAT", "WADS-A-C\\"}, {"D-F.DAT", "WADS-D-F\\"},
    {"G-I.DAT", "WADS-G-I\\"}, {"J-L.DAT", "WADS-J-L\\"}, {"M-O.DAT", "WADS-M-O\\"},
    {"P-R.DAT", "WADS-P-R\\"}, {"S-U.DAT", "WADS-S-U\\"}, {"V-Z.DAT", "WADS-V-Z\\"},
};
constexpr int kCombinationGroup = 10;

void chooseLetterGroupCatalogue(State& s, const GameRow& game) {
    const int group = s.menuSelection[5];
    if (group == kCombinationGroup) {
        s.launch.groupCdDir = "COMBOS\\";
        s.catalogueFile = "COMBOS" + std::to_string(game.number) + ".DAT";
        return;
    }
    const LetterGroup& g = kLetterGroups[group - 1];
    s.catalogueFile = std::string(game.shortName) + g.suffix;
    s.launch.groupCdDir = g.cdDir;
}

}  // namespace

void runDoomChain(Context& ctx, DoomGame game) {
    State& s = ctx.state;
    const GameRow& row = gameRow(game == DoomGame::Doom ? 1 : 2);
    s.launch = LaunchRequest{};
    s.catalogueFile = row.shortName;
    s.doomTitle = row.pickerTitle;
    s.launch.gameShortName = row.shortName;
    s.currentMenu = HelpContext::DoomLists;
    runMenu(ctx, kLetterGroupMenu);
    if (s.backToMain != BackOut::None) return;
    s.pickerTitle = s.doomTitle;
    chooseLetterGroupCatalogue(s, row);
    s.currentMenu = HelpContext::DoomLists;
    readChosenEntry(ctx);
    if (s.backToMain != BackOut::None) return;
    chooseAddOns(ctx);
}

void runGameChain(Context& ctx, int mainMenuEntry) {
    State& s = ctx.state;
    // Main-menu entries 5 to 9 are games 3 to 7.
    const GameRow& game = gameRow(mainMenuEntry - 2);
    s.launch = LaunchRequest{};
    s.launch.gameShortName = game.shortName;
    s.catalogueFile = game.catalogue;
    s.pickerTitle = game.pickerTitle;
    s.currentMenu = game.helpContext;
    readChosenEntry(ctx);
    if (s.backToMain != BackOut::None) return;
    s.launch.gameNumber = game.number;
    s.launch.gameCdDir = game.cdDir;
    writeLaunchScripts(ctx);
}

void runSolutionsChain(Context& ctx) {
    State& s = ctx.state;
    s.launch = LaunchRequest{};
    s.catalogueFile = "SOLVES.DAT";
    s.pickerTitle = "GAME SOLUTIONS!";
    s.currentMenu = HelpContext::SolutionsList;
    readChosenEntry(ctx, checkSolutionLine);
    if (s.backToMain != BackOut::None) return;
    writeSolutionScript(ctx);
}

}  // namespace zeph
