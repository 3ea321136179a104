#include "control/catalogue.hpp"

#include <optional>

#include "launch/chain_checks.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/line_names.hpp"
#include "launch/solution_script.hpp"
#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/cell_routines.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/keys.hpp"
#include "utility/text.hpp"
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

// Shows the list until a line is accepted; 0 after Escape.
int chooseLine(Context& ctx, const CatalogueIndex& index) {
    const CatalogueItems items(index);
    MarkList marks;
    index.copyPlayed(marks);
    const PickLook look{-1, -1, ctx.state.panelAttr, kHighlight, "Mission Description"};
    for (;;) {
        const PickResult r = flexMenu(ctx, items, look, marks, index.count());
        if (r.end == PickEnd::Escape) return 0;
        if (isHelpKey(r)) {
            showHelp(ctx);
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

void takeMissionFields(State& s, const std::string& line) {
    s.archiveName = lineField(line, kArchiveField);
    s.launch.archiveStem = archiveStemOf(s.archiveName);
    s.launch.title = trimBoth(titleOf(lineField(line, {kDescriptionColumn, kShownDescription})));
    const std::size_t names = namesRead(s);
    for (std::size_t k = 1; k <= 10; ++k) {
        s.launch.extractName[k] = k <= names ? lineField(line, fileNameField(k)) : std::string();
    }
}

void checkMissionLine(Context& ctx, const std::string& line) {
    State trial = ctx.state;
    takeMissionFields(trial, line);
    checkCatalogueNames(trial, static_cast<int>(namesRead(trial)));
}

void checkSolutionLine(Context& ctx, const std::string& line) {
    State trial = ctx.state;
    takeMissionFields(trial, line);
    checkSolutionNames(trial, ctx.disk);
}

void checkAddOnLine(Context&, const std::string& line) {
    const std::string archive = lineField(line, kArchiveField);
    requireSafeName("archive name", archive);
    const std::string file = lineField(line, kAddOnFileField);
    if (file.empty()) return;  // nothing to unpack
    const std::string folder = lineField(line, kAddOnFolderField);
    requirePlain(isPlainDosFolder(folder), "folder", folder);
    requireSafeName("file", file);
}

std::string archiveStemOf(const std::string& archiveName) {
    return archiveName.size() < 3 ? std::string() : archiveName.substr(0, archiveName.size() - 3);
}

bool hasLines(const Context& ctx, const std::string& catalogue) {
    return ctx.disk.exists(catalogue) && CatalogueIndex(ctx.disk, catalogue).count() > 0;
}

ChosenLine pickDescription(Context& ctx, const CataloguePick& pick, LineCheck check) {
    std::optional<CatalogueIndex> read;
    if (ctx.disk.exists(pick.file)) read.emplace(ctx.disk, pick.file);
    if (read && read->count() == 0) {
        showEmptyList(ctx, pick);
        return {0, {}, true};
    }
    paintPickerScreen(ctx, pick.title);
    // A missing catalogue's error panel comes over the picker it was to fill.
    if (!read) read.emplace(ctx.disk, pick.file);
    CatalogueIndex& index = *read;
    const int chosen = chooseLine(ctx, index);
    if (chosen == 0) return {};
    ChosenLine line{chosen, index.line(chosen)};
    // A line that could not be launched is not marked as played either.
    if (check != nullptr) check(ctx, line.text);
    markCatalogueLine(ctx.disk, pick.file, index, chosen);
    return line;
}

Entry readChosenEntry(Context& ctx, const CataloguePick& pick, LineCheck check) {
    const ChosenLine chosen = pickDescription(ctx, pick, check);
    if (chosen.listEmpty) return Entry::ListEmpty;
    if (chosen.number == 0) return Entry::Escaped;
    takeMissionFields(ctx.state, chosen.text);
    return Entry::Chosen;
}

void takeAddOnFields(State& s, AddOnKind kind, const std::string& line) {
    const std::string stem = archiveStemOf(lineField(line, kArchiveField));
    const std::string file = lineField(line, kAddOnFileField);
    const std::string folder = lineField(line, kAddOnFolderField);
    if (kind == AddOnKind::Music) {
        s.launch.musicStem = stem;
        s.launch.musicFile = file;
        s.launch.musicDir = folder;
    } else {
        s.launch.soundStem = stem;
        s.launch.soundFile = file;
        s.launch.soundDir = folder;
    }
}

}  // namespace zeph
