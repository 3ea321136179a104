#include "control/mission_search.hpp"

#include <algorithm>

#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "utility/catalogue_file.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"
#include "widgets/field_editor.hpp"

namespace zeph {
namespace {

// The widest line a pick list may have and keep its box within the 80 columns (pickListPlace).
constexpr std::size_t kWidestListLine = 72;
constexpr int kFieldRow = 11, kFieldColumn = 10, kFieldWidth = 60;

std::string shownDescription(const std::string& line) {
    std::string description = lineField(line, {kDescriptionColumn, kDescriptionWidth});
    if (description.size() > kShownDescription) description.resize(kShownDescription);
    return description;
}

std::string moreLine(const SearchResult& result) {
    return "More were found than these " + std::to_string(result.hits.size()) + ": add a word to find fewer.";
}

bool isPlayed(const SearchHit& hit) { return hit.line.size() >= kMarkColumn && hit.line[kMarkColumn - 1] == '*'; }

// A panel of three lines over the screen, until a key.
void tell(Context& ctx, const std::string& title, const std::vector<std::string>& lines) {
    drawPanel(ctx, {10, 6, 14, 74, title});
    for (std::size_t k = 0; k < lines.size(); ++k) {
        moveAndWrite(ctx, 11 + static_cast<int>(k), 8, lines[k].substr(0, 64), true);
    }
    readKey(ctx);
}

class MissionSearch {
public:
    MissionSearch(Context& ctx, const MissionFind& find) : ctx_(ctx), find_(find), saved_(saveScreen(ctx.screen)) {}
    std::optional<SearchHit> run();

private:
    enum class Step { Chosen, Again, Back };
    FieldOptions fieldOptions() const;
    bool askWords();
    Step chooseHit(const SearchResult& result, std::optional<SearchHit>& chosen);
    bool take(const SearchHit& hit);
    void restore() {
        restoreScreen(ctx_.screen, saved_);
        setColours(ctx_, ctx_.state.screenFore, ctx_.state.screenBack);
    }

    Context& ctx_;
    const MissionFind& find_;
    const ScreenCells saved_;
};

FieldOptions MissionSearch::fieldOptions() const {
    const State& s = ctx_.state;
    FieldOptions o;
    o.fore = s.screenBack;
    o.back = s.screenFore;
    unpackColour(s.panelAttr, o.shownFore, o.shownBack);
    o.fill = ' ';
    return o;
}

// The words, edited in a field; false after Escape or when nothing but blanks was typed.
bool MissionSearch::askWords() {
    drawPanel(ctx_, {9, 8, 13, 72, "Find a Mission"});
    moveAndWrite(ctx_, 10, kFieldColumn, "Words of the description to find, in any order:", true);
    moveAndWrite(ctx_, 12, kFieldColumn, "Hit Return to search every list, Escape to go back.", true);
    const FieldOptions options = fieldOptions();
    for (;;) {
        moveCursor(ctx_, kFieldRow, kFieldColumn);
        const FieldExit exit = editField(ctx_, find_.words, kFieldWidth, {}, options);
        if (exit == FieldExit::Escape) return false;
        if (exit == FieldExit::Enter) return !searchWords(find_.words).empty();
        if (isHelpExit(exit)) showHelp(ctx_);
    }
}

MissionSearch::Step MissionSearch::chooseHit(const SearchResult& result, std::optional<SearchHit>& chosen) {
    const ListItems items(foundLines(result));
    MarkList marks(static_cast<std::size_t>(items.count()) + 1, 0);
    for (std::size_t k = 0; k < result.hits.size(); ++k) marks[k + 1] = isPlayed(result.hits[k]) ? 1 : 0;
    PickLook look = find_.look;
    look.title = std::to_string(result.hits.size()) + (result.more ? "+" : "") + " Found";
    look.startLine = 1;
    look.firstShown = 0;
    for (;;) {
        const PickResult r = flexMenu(ctx_, items, look, marks, items.count());
        look.startLine = r.line;
        look.firstShown = r.firstShown;
        if (r.end == PickEnd::Escape) return Step::Back;
        if (r.end == PickEnd::Find) return Step::Again;
        if (r.end == PickEnd::ExtendedKey && r.scan >= ScanCode::F1 && r.scan <= ScanCode::F9) showHelp(ctx_);
        // The last line that says more were found is no line to pick.
        if (r.end == PickEnd::Enter && r.line >= 1 && r.line <= static_cast<int>(result.hits.size())) {
            chosen = result.hits[static_cast<std::size_t>(r.line - 1)];
            return Step::Chosen;
        }
    }
}

// As a pick from the hit's own catalogue: read, checked and marked there, its group's folder
// for the scripts. False, with nothing written, when the catalogue no longer has the line there.
bool MissionSearch::take(const SearchHit& hit) {
    std::optional<CatalogueIndex> index;
    if (ctx_.disk.exists(hit.where.file)) index.emplace(ctx_.disk, hit.where.file);
    if (!index || !stillReads(*index, hit)) {
        tell(ctx_, "Line Moved",
             {"The list was rebuilt since the search, and this line has moved.",
              "Nothing was marked: search again to find it where it is now.", "Hit any key to go back."});
        return false;
    }
    // A line that could not be launched is not marked as played either.
    if (find_.take) find_.take(hit.line);
    markCatalogueLine(ctx_.disk, hit.where.file, *index, hit.number);
    ctx_.state.launch.groupCdDir = hit.where.groupCdDir;
    return true;
}

std::optional<SearchHit> MissionSearch::run() {
    for (;;) {
        if (!askWords()) break;
        const SearchResult result = searchCatalogues(ctx_.disk, gameCatalogues(find_.game), find_.words);
        restore();
        if (result.hits.empty()) {
            tell(ctx_, "Nothing Found",
                 {"No description holds every word of:", "  " + find_.words, "Hit any key to go back."});
            break;
        }
        std::optional<SearchHit> chosen;
        const Step step = chooseHit(result, chosen);
        restore();
        if (step == Step::Again) continue;
        if (step == Step::Chosen && take(*chosen)) return chosen;
        break;
    }
    restore();
    return std::nullopt;
}

}  // namespace

std::vector<std::string> foundLines(const SearchResult& result) {
    std::size_t groupWidth = 0;
    for (const SearchHit& hit : result.hits) groupWidth = std::max(groupWidth, hit.where.group.size());
    const std::size_t room = kWidestListLine - (groupWidth > 0 ? groupWidth + 2 : 0);
    std::vector<std::string> lines(1);
    lines.reserve(result.hits.size() + 2);
    for (const SearchHit& hit : result.hits) {
        std::string group = hit.where.group;
        if (groupWidth > 0) group.resize(groupWidth + 2, ' ');
        lines.push_back(group + shownDescription(hit.line).substr(0, room));
    }
    if (result.more) lines.push_back(moreLine(result));
    return lines;
}

std::optional<SearchHit> findMission(Context& ctx, const MissionFind& find) {
    MissionSearch search(ctx, find);
    return search.run();
}

}  // namespace zeph
