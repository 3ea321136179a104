#include "control/add_on_choice.hpp"

#include "control/catalogue.hpp"
#include "control/launch_end.hpp"
#include "shell/console.hpp"
#include "utility/collection_layout.hpp"
#include "utility/keys.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

// The question's last word: "Would you like to play this mission with new music?"
std::string_view questionWord(AddOn kind) { return kind == AddOn::Music ? "music" : "sound"; }

bool isYes(const std::string& answer) { return upperAscii(answer) == "Y"; }

void clearAddOns(PickedLine& line) {
    line.music = {};
    line.sound = {};
}

}  // namespace

Answer askAddOn(Context& ctx, AddOn kind, int base) {
    State& s = ctx.state;
    const GameRow& game = *s.launch.game;
    const CataloguePick pick{addOnCatalogue(kind, game), std::string(game.pickerTitle), "add-ons"};
    // Nothing to choose: a Yes could only lead to an empty list.
    if (!hasLines(ctx, pick.file)) return Answer::No;
    s.panelEffect = 0;
    s.panelFrame = 1;
    drawPanel(ctx, {base + 8, 10, base + 12, 68, "Answer Y for Yes, N for No"});
    moveAndWrite(ctx, base + 9, 12,
                 "Would you like to play this mission with new " + std::string(questionWord(kind)) + "?", true);
    moveAndWrite(ctx, base + 10, 12, "Hit the Y key for Yes, any other key for No", true);
    moveAndWrite(ctx, base + 11, 12, "Hit Escape key to return to main menu", true);
    std::string answer = readKey(ctx);
    setColours(ctx, s.screenFore, s.screenBack);
    if (isYes(answer)) {
        std::optional<PickedAddOn> picked = pickAddOn(ctx, pick);
        if (!picked) return Answer::BackToMain;
        s.launch.line.addOn(kind) = std::move(*picked);
        return Answer::Picked;
    }
    return keyFirst(answer) == kEscape ? Answer::BackToMain : Answer::No;
}

void chooseAddOns(Context& ctx) {
    State& s = ctx.state;
    clearAddOns(s.launch.line);
    clearScreen(ctx);
    const Answer music = askAddOn(ctx, AddOn::Music, -3);
    if (music == Answer::BackToMain) return;
    if (music == Answer::Picked) clearScreen(ctx);
    if (askAddOn(ctx, AddOn::Sound, 6) == Answer::BackToMain) return;
    s.launch.gameCdDir = s.launch.game->cdDir;
    launchMission(ctx);
}

}  // namespace zeph
