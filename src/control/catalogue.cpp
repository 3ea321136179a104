#include "control/catalogue.hpp"

#include <optional>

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
    const CatalogueIndex& index_;
};

bool isHelpKey(const PickResult& r) {
    return r.end == PickEnd::ExtendedKey && r.scan >= ScanCode::F1 && r.scan <= ScanCode::F9;
}

bool acceptsLine(const PickResult& r) { return r.end == PickEnd::Enter || r.scan == ScanCode::AltQ; }

bool asksDetails(const PickResult& r) { return r.end == PickEnd::ExtendedKey && r.scan == ScanCode::Right; }

// The details of a line from the file beside its catalogue; looking writes nothing.
void showLineDetails(Context& ctx, const std::string& catalogue, const CatalogueIndex& index, int line) {
    const std::string archive = lineField(index.line(line), kArchiveField);
    const std::string title(titleOf(trimLeft(index.description(line))));
    showDetails(ctx, readMissionDetails(ctx.disk.resolve(detailsFileName(catalogue)), archive), title);
}

// Shows the list until a line is accepted; 0 after Escape. The list comes back from a line's
// details at the line and page it was left on.
int chooseLine(Context& ctx, const std::string& catalogue, const CatalogueIndex& index) {
    const CatalogueItems items(index);
    MarkList marks;
    index.copyPlayed(marks);
    PickLook look{-1, -1, ctx.state.panelAttr, kHighlight, "Mission Description"};
    for (;;) {
        const PickResult r = flexMenu(ctx, items, look, marks, index.count());
        if (r.end == PickEnd::Escape) return 0;
        if (isHelpKey(r)) {
            showHelp(ctx);
        } else if (asksDetails(r) && r.line >= 1 && r.line <= index.count()) {
            showLineDetails(ctx, catalogue, index, r.line);
            look.startLine = r.line;
            look.firstShown = r.firstShown;
        } else if (acceptsLine(r) && r.line >= 1 && r.line <= index.count()) {
            return r.line;
        }
    }
}

// Over the screen the user came from, as the other messages are.
void showEmptyList(Context& ctx, const CataloguePick& pick) {
    State& s = ctx.state;
    drawPanel(ctx, {10, 7, 14, 73, "Empty List"});
    const std::string lines[] = {
        "There are no " + pick.lines + " in this list yet.",
        "zeph-make-collection adds them from a folder of level archives.",
        "Hit any key to go back.",
    };
    for (int k = 0; k < 3; ++k) moveAndWrite(ctx, 11 + k, 9, lines[k], true);
    waitKey(ctx);
    setColours(ctx, s.screenFore, s.screenBack);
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
    std::optional<CatalogueIndex> read;
    if (ctx.disk.exists(pick.file)) read.emplace(ctx.disk, pick.file);
    if (read && read->count() == 0) {
        showEmptyList(ctx, pick);
        return {0, true};
    }
    paintPickerScreen(ctx, pick.title);
    // A missing catalogue's error panel comes over the picker it was to fill.
    if (!read) read.emplace(ctx.disk, pick.file);
    CatalogueIndex& index = *read;
    const int chosen = chooseLine(ctx, pick.file, index);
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
