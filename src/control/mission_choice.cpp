#include "control/mission_choice.hpp"

#include "control/add_on_choice.hpp"
#include "control/catalogue.hpp"
#include "control/menu_loop.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "shell/console.hpp"
#include "utility/collection_layout.hpp"

namespace zeph {
namespace {

constexpr int kCombinationGroup = 10;

// The catalogue of the letter group chosen; its CD folder goes into the launch request.
std::string chooseLetterGroupCatalogue(State& s, const GameRow& game) {
    const int group = s.menuSelection[5];
    if (group == kCombinationGroup) {
        s.launch.groupCdDir = std::string(kCombinationFolder) + "\\";
        return combinationCatalogue(game);
    }
    const std::string_view letters = kLetterGroups.at(static_cast<std::size_t>(group - 1));
    s.launch.groupCdDir = letterGroupFolder(letters) + "\\";
    return letterGroupCatalogue(game, letters);
}

}  // namespace

void runDoomChain(Context& ctx, DoomGame game) {
    State& s = ctx.state;
    const GameRow& row = gameRow(game == DoomGame::Doom ? 1 : 2);
    s.launch = LaunchRequest{};
    s.launch.game = &row;
    if (runMenu(ctx, menuScreen(HelpContext::DoomLists)) != BackOut::None) return;
    const std::string catalogue = chooseLetterGroupCatalogue(s, row);
    s.currentMenu = HelpContext::DoomLists;
    if (!readChosenEntry(ctx, {catalogue, std::string(row.pickerTitle)})) return;
    chooseAddOns(ctx);
}

void runGameChain(Context& ctx, int mainMenuEntry) {
    State& s = ctx.state;
    // Main-menu entries 5 to 9 are games 3 to 7.
    const GameRow& game = gameRow(mainMenuEntry - 2);
    s.launch = LaunchRequest{};
    s.launch.game = &game;
    s.currentMenu = game.helpContext;
    if (!readChosenEntry(ctx, {std::string(game.catalogue), std::string(game.pickerTitle)})) return;
    s.launch.gameCdDir = game.cdDir;
    writeLaunchScripts(ctx);
}

void runSolutionsChain(Context& ctx) {
    State& s = ctx.state;
    s.launch = LaunchRequest{};
    s.currentMenu = HelpContext::SolutionsList;
    if (!readChosenEntry(ctx, {std::string(kSolutionsCatalogue), "GAME SOLUTIONS!"}, checkSolutionLine)) return;
    writeSolutionScript(ctx);
}

}  // namespace zeph
