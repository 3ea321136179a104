#include "control/catalogue.hpp"

#include <functional>
#include <optional>

#include "control/mission_search.hpp"
#include "launch/line_names.hpp"
#include "launch/solution_script.hpp"
#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/cell_routines.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_error.hpp"
#include "utility/keys.hpp"
#include "utility/mission_details.hpp"
#include "utility/text.hpp"
#include "widgets/details_view.hpp"
#include "widgets/pick_list.hpp"

namespace zeph {
namespace {

constexpr int kHighlight = 15;  // white on black
constexpr int kFoundLine = -1;  // chooseLine's: Ctrl+F's search took a line

void paintPickerScreen(Context& ctx, const std::string& title) {
    State& s = ctx.state;
    clearScreen(ctx);
    const int frame = packColour(s.screenFore, s.screenBack);
    drawBox(ctx.screen, 1, 14, 4, 66, 1, frame);
    moveAndWrite(ctx, 2, 17, "USE ARROW KEY TO HIGHLIGHT DESCRIPTION YOU WANT", false);
    moveAndWrite(ctx, 3, 22, "HIT RETURN TO SELECT DESCRIPTION", false);
    drawBox(ctx.screen, 22, 16, 25, 64, 1, frame);
    moveAndWrite(ctx, 23, 18, "HIT ESCAPE KEY TO RETURN TO MAIN MENU", false);
    moveAndWrite(ctx, 24, 18, "THESE DESCRIPTIONS ARE FOR " + title, false);
}

// The shown descriptions of a catalogue, for the pick list.
class CatalogueItems : public PickItems {
public:
    explicit CatalogueItems(const CatalogueIndex& index) : index_(index) {}
    int count() const override { return index_.count(); }
    std::string text(int line) const override { return index_.description(line); }
    char firstNonBlank(int line) const override { return index_.firstNonBlank(line); }
    int longest() const override { return index_.longestDescription(); }

private:
    // Held by reference, so the index must outlive this object; in chooseLine it does, because the
    // caller owns the index.
    const CatalogueIndex& index_;
};

bool isHelpKey(const PickResult& r) {
    return r.end == PickEnd::ExtendedKey && r.scan >= ScanCode::F1 && r.scan <= ScanCode::F9;
}

// Alt+Q picks the highlighted line just as Enter does.
bool acceptsLine(const PickResult& r) { return r.end == PickEnd::Enter || r.scan == ScanCode::AltQ; }

PickLook pickerLook(const Context& ctx) { return {-1, -1, ctx.state.panelAttr, kHighlight, "Mission Description"}; }

// Ctrl+F's search, given the look of the list it leaves: true when it took a line.
using Finder = std::function<bool(const PickLook& look)>;

// Where the list was left, for it to open there again.
void keepPlace(PickLook& look, const PickResult& r) {
    look.startLine = r.line;
    look.firstShown = r.firstShown;
}

bool asksDetails(const PickResult& r) { return r.end == PickEnd::ExtendedKey && r.scan == ScanCode::Right; }

// The details of a line from the file beside its catalogue; looking writes nothing.
void showLineDetails(Context& ctx, const std::string& catalogue, const CatalogueIndex& index, int line) {
    const std::string archive = lineField(index.line(line), kArchiveField);
    const std::string title(titleOf(trimLeft(index.description(line))));
    showDetails(ctx, readMissionDetails(ctx.disk.resolve(detailsFileName(catalogue)), archive), title);
}

// Shows the list until a line is accepted; 0 after Escape, kFoundLine when the search took one.
// The list comes back from a line's details, or the search, at the line and page it was left on.
int chooseLine(Context& ctx, const std::string& catalogue, const CatalogueIndex& index, const Finder& find) {
    const CatalogueItems items(index);
    MarkList marks;
    index.copyPlayed(marks);
    PickLook look = pickerLook(ctx);
    for (;;) {
        const PickResult r = flexMenu(ctx, items, look, marks, index.count());
        // The list opens again on line 1, as it always has, but where the player only looked aside.
        look.startLine = 1;
        look.firstShown = 0;
        if (r.end == PickEnd::Escape) return 0;
        if (isHelpKey(r)) {
            showHelp(ctx);
        } else if (r.end == PickEnd::Find) {
            keepPlace(look, r);
            if (find(look)) return kFoundLine;
        } else if (asksDetails(r) && r.line >= 1 && r.line <= index.count()) {
            showLineDetails(ctx, catalogue, index, r.line);
            keepPlace(look, r);
        } else if (acceptsLine(r) && r.line >= 1 && r.line <= index.count()) {
            return r.line;
        }
    }
}

// Over the screen the user came from, as the other messages are. An empty letter group's panel
// offers the search of the game's other lists: true when it took a line.
bool showEmptyList(Context& ctx, const CataloguePick& pick, const Finder& find) {
    State& s = ctx.state;
    const bool offersFind = pick.searched != nullptr && pick.searched->letterGroups;
    for (;;) {
        drawPanel(ctx, {10, 7, 14, 73, "Empty List"});
        const std::string lines[] = {
            "There are no " + pick.lines + " in this list yet.",
            "zeph-make-collection adds them from a folder of level archives.",
            offersFind ? "Hit Ctrl+F to search every list, any other key to go back." : "Hit any key to go back.",
        };
        for (int k = 0; k < 3; ++k) moveAndWrite(ctx, 11 + k, 9, lines[k], true);
        const std::string key = readKey(ctx);
        setColours(ctx, s.screenFore, s.screenBack);
        if (!offersFind || key != std::string(1, kCtrlF)) return false;
        if (find(pickerLook(ctx))) return true;
    }
}

// How many names of a line the chosen game's launch reads: four for the solutions.
std::size_t namesRead(const State& s) { return s.launch.game != nullptr ? s.launch.game->lineNames : 4; }

}  // namespace

void checkMissionLine(const Context&, const PickedLine& line) { checkLineNames(line); }

void checkSolutionLine(const Context& ctx, const PickedLine& line) { checkSolutionNames(line, ctx.disk); }

bool hasLines(const Context& ctx, const std::string& catalogue) {
    return ctx.disk.exists(catalogue) && CatalogueIndex(ctx.disk, catalogue).count() > 0;
}

ChosenLine pickDescription(Context& ctx, const CataloguePick& pick, const LineTake& take) {
    std::string words;
    std::optional<SearchHit> found;
    const Finder find = [&](const PickLook& look) {
        if (pick.searched != nullptr) found = findMission(ctx, {*pick.searched, take, look, words});
        return found.has_value();
    };
    std::optional<CatalogueIndex> read;
    if (ctx.disk.exists(pick.file)) read.emplace(ctx.disk, pick.file);
    if (read && read->count() == 0) {
        if (showEmptyList(ctx, pick, find)) return {found->number, false};
        return {0, true};
    }
    paintPickerScreen(ctx, pick.title);
    // A missing catalogue's error panel comes over the picker it was to fill.
    if (!read) read.emplace(ctx.disk, pick.file);
    CatalogueIndex& index = *read;
    const int chosen = chooseLine(ctx, pick.file, index, find);
    if (chosen == kFoundLine) return {found->number, false};
    if (chosen == 0) return {};
    // A line that could not be launched is not marked as played either.
    if (take) take(index.line(chosen));
    markCatalogueLine(ctx.disk, pick.file, index, chosen);
    return {chosen, false};
}

Entry readChosenEntry(Context& ctx, const CataloguePick& pick, LineCheck check) {
    PickedLine picked;
    const ChosenLine chosen = pickDescription(ctx, pick, [&](const std::string& text) {
        picked = readPickedLine(text, namesRead(ctx.state));
        check(ctx, picked);
    });
    if (chosen.listEmpty) return Entry::ListEmpty;
    if (chosen.number == 0) return Entry::Escaped;
    ctx.state.launch.line = std::move(picked);
    return Entry::Chosen;
}

std::optional<PickedAddOn> pickAddOn(Context& ctx, const CataloguePick& pick) {
    PickedAddOn picked;
    const ChosenLine chosen = pickDescription(ctx, pick, [&](const std::string& text) {
        picked = readAddOnLine(text);
        checkAddOnNames(picked);
    });
    if (chosen.number == 0) return std::nullopt;
    return picked;
}

}  // namespace zeph
