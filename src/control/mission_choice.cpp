#include "control/mission_choice.hpp"

#include "control/catalogue.hpp"
#include "control/main_control.hpp"
#include "control/add_on_choice.hpp"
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

struct GameEntry {
    const char* catalogue;
    const char* title;
    int helpContext;
    int gameNumber;
    const char* shortName;
    const char* cdDir;
};

// Main-menu entries 5 to 9, in that order.
constexpr GameEntry kGames[] = {
    {"TRIAD.DAT", "RISE OF THE TRIAD!", 9, 3, "TRIAD", "TRIAD\\"},
    {"DESCENT.DAT", "DESCENT!", 8, 4, "DESCENT", "DESCENT\\"},
    {"WOLF.DAT", "WOLFENSTEIN!", 7, 5, "WOLF", "WOLF\\"},
    {"SPEAR.DAT", "SPEAR OF DESTINY!", 7, 6, "SPEAR", "SPEAR\\"},
    {"HERETIC.DAT", "HERETIC!", 5, 7, "HERETIC", "HERETIC\\"},
};

void chooseLetterGroupCatalogue(State& s, const std::string& gameWord) {
    const int group = s.menuSelection[5];
    if (group == kCombinationGroup) {
        s.launch.groupCdDir = "COMBOS\\";
        s.catalogueFile = gameWord == "DOOM" ? "COMBOS1.DAT" : "COMBOS2.DAT";
        return;
    }
    const LetterGroup& g = kLetterGroups[group - 1];
    s.catalogueFile = gameWord + g.suffix;
    s.launch.groupCdDir = g.cdDir;
}

}  // namespace

void runDoomChain(Context& ctx, DoomGame game) {
    State& s = ctx.state;
    const std::string gameWord = game == DoomGame::Doom ? "DOOM" : "DOOM2";
    s.launch = LaunchRequest{};
    s.catalogueFile = gameWord;
    s.doomTitle = gameWord + "!";
    s.launch.gameShortName = gameWord;
    s.currentMenu = 5;
    runMenu(ctx, kLetterGroupMenu);
    if (s.backToMain != 0) return;
    s.pickerTitle = s.doomTitle;
    chooseLetterGroupCatalogue(s, gameWord);
    s.currentMenu = 5;
    readChosenEntry(ctx);
    if (s.backToMain != 0) return;
    chooseAddOns(ctx);
}

void runGameChain(Context& ctx, int mainMenuEntry) {
    State& s = ctx.state;
    const GameEntry& game = kGames[mainMenuEntry - 5];
    s.launch = LaunchRequest{};
    s.launch.gameShortName = game.shortName;
    s.catalogueFile = game.catalogue;
    s.pickerTitle = game.title;
    s.currentMenu = game.helpContext;
    readChosenEntry(ctx);
    if (s.backToMain != 0) return;
    s.launch.gameNumber = game.gameNumber;
    s.launch.gameCdDir = game.cdDir;
    writeLaunchScripts(ctx);
}

void runSolutionsChain(Context& ctx) {
    State& s = ctx.state;
    s.launch = LaunchRequest{};
    s.catalogueFile = "SOLVES.DAT";
    s.pickerTitle = "GAME SOLUTIONS!";
    s.currentMenu = 6;
    readChosenEntry(ctx, checkSolutionLine);
    if (s.backToMain != 0) return;
    writeSolutionScript(ctx);
}

}  // namespace zeph
