#include "control/mission_choice.hpp"

#include "control/add_on_choice.hpp"
#include "control/catalogue.hpp"
#include "control/launch_end.hpp"
#include "control/menu_loop.hpp"
#include "shell/console.hpp"
#include "utility/catalogue_search.hpp"
#include "utility/collection_layout.hpp"

namespace zeph {
namespace {

// The catalogue of the letter group chosen, 1 to 10; its CD folder goes into the launch request.
std::string chooseLetterGroupCatalogue(State& s, const GameRow& game, int group) {
    const GameCatalogue chosen = gameCatalogues(game).at(static_cast<std::size_t>(group - 1));
    s.launch.groupCdDir = chosen.groupCdDir;
    return chosen.file;
}

// An empty group's panel leads back to the groups, to choose another.
void runLetterGroupChain(Context& ctx, const GameRow& game) {
    State& s = ctx.state;
    const MenuScreen& groups = menuScreen(HelpContext::DoomLists);
    Entry entry = Entry::ListEmpty;
    while (entry == Entry::ListEmpty) {
        if (runMenu(ctx, groups) != BackOut::None) return;
        const std::string catalogue = chooseLetterGroupCatalogue(s, game, selectionOf(s, groups));
        s.currentMenu = HelpContext::DoomLists;
        entry = readChosenEntry(ctx, {.file = catalogue, .title = std::string(game.pickerTitle), .searched = &game});
    }
    if (entry == Entry::Chosen) chooseAddOns(ctx);
}

void runOneCatalogueChain(Context& ctx, const GameRow& game) {
    State& s = ctx.state;
    s.currentMenu = game.helpContext;
    const CataloguePick pick{
        .file = std::string(game.catalogue), .title = std::string(game.pickerTitle), .searched = &game};
    if (readChosenEntry(ctx, pick) != Entry::Chosen) return;
    s.launch.gameCdDir = game.cdDir;
    launchMission(ctx);
}

}  // namespace

void runMissionChain(Context& ctx, const GameRow& game) {
    // A fresh request drops what the last chain left. The game must follow before a line is
    // picked, because its row decides how many file names are read from that line.
    ctx.state.launch = LaunchRequest{};
    ctx.state.launch.game = &game;
    if (game.letterGroups) {
        runLetterGroupChain(ctx, game);
    } else {
        runOneCatalogueChain(ctx, game);
    }
}

void runSolutionsChain(Context& ctx) {
    State& s = ctx.state;
    s.launch = LaunchRequest{};
    s.currentMenu = HelpContext::SolutionsList;
    const CataloguePick pick{std::string(kSolutionsCatalogue), "GAME SOLUTIONS!", "solutions"};
    if (readChosenEntry(ctx, pick, checkSolutionLine) != Entry::Chosen) return;
    launchSolution(ctx);
}

}  // namespace zeph
