#include "widgets/details_view.hpp"

#include <algorithm>

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

constexpr int kTop = 1, kBottom = 25, kLeft = 1, kRight = 79;  // the frame; its right border is 80
constexpr int kInsideLeft = kLeft + 1, kTextColumn = kLeft + 2;
constexpr std::size_t kLabelWidth = 10;
constexpr std::size_t kMostTitle = 60;
constexpr int kTabStop = 8;

// Code page 437: "Esc or <- back   up down PgUp PgDn scroll".
constexpr std::string_view kKeyHint = " Esc or \x1B back   \x18 \x19 PgUp PgDn scroll ";

bool endsLine(char c) { return c == '\r' || c == '\n'; }

// The width a byte takes at a column: a tab reaches the next tab stop.
int widthAt(char c, int column) { return c == '\t' ? kTabStop - column % kTabStop : 1; }

// Where the row starting at from ends: at a line end, at the text's end, or where the next byte
// would pass the width (a tab that would is cut at the width, so every row takes a byte).
std::size_t rowEnd(std::string_view text, std::size_t from, int width) {
    int column = 0;
    std::size_t at = from;
    while (at < text.size() && !endsLine(text[at])) {
        const int next = column + widthAt(text[at], column);
        if (next > width && at > from) break;
        column = next;
        ++at;
    }
    return at;
}

// Past the line end at at: CR LF counts as one.
std::size_t pastLineEnd(std::string_view text, std::size_t at) {
    if (at >= text.size() || !endsLine(text[at])) return at;
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return at + 2;
    return at + 1;
}

std::string grouped(std::uint64_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

std::string labelled(std::string_view label, std::string_view value) {
    std::string row(label);
    row.resize(kLabelWidth, ' ');
    return row + std::string(value);
}

// Items after a label, as many to a row as fit, the rows after the first indented under it.
void addWrapped(std::vector<std::string>& rows, std::string_view label, const std::vector<std::string>& items,
                std::string_view separator) {
    constexpr auto width = static_cast<std::size_t>(kDetailsTextWidth);
    std::string row = labelled(label, "");
    bool empty = true;
    for (const std::string& item : items) {
        const std::string piece = empty ? item : std::string(separator) + item;
        if (!empty && row.size() + piece.size() > width) {
            rows.push_back(row);
            row = labelled("", item);
        } else {
            row += piece;
        }
        empty = false;
    }
    rows.push_back(row.substr(0, width));
}

void addMaps(std::vector<std::string>& rows, const MissionDetails& d) {
    for (const WadMaps& wad : d.wads) {
        if (wad.maps.empty()) continue;
        std::vector<std::string> items{wad.wad + ":"};
        items.insert(items.end(), wad.maps.begin(), wad.maps.end());
        addWrapped(rows, "Maps:", items, " ");
    }
}

std::vector<std::string> replacedParts(const Replaced& r) {
    std::vector<std::string> parts;
    const std::pair<bool, const char*> kinds[] = {
        {r.sprites, "sprites"}, {r.flats, "flats"}, {r.textures, "textures"}, {r.music, "music"}, {r.sounds, "sounds"}};
    for (const auto& [replaced, name] : kinds) {
        if (replaced) parts.emplace_back(name);
    }
    return parts;
}

bool hasMaps(const MissionDetails& d) {
    return std::any_of(d.wads.begin(), d.wads.end(), [](const WadMaps& w) { return !w.maps.empty(); });
}

std::string sizesOf(const MissionDetails& d) {
    return grouped(d.archiveBytes) + " bytes archived, " + grouped(d.unpackedBytes) + " unpacked";
}

// The rows of the whole screen's document: the drawing's rows with ink, the facts, a blank row
// and the text.
class DetailsDocument {
public:
    DetailsDocument(const MissionDetails& details, std::string_view lineTitle);
    int rows() const { return drawingRows_ + static_cast<int>(facts_.size()) + textStart() + textRowCount(); }
    void paint(Screen& screen, int first, int attr) const;

private:
    int textStart() const { return text_.empty() ? 0 : 1; }
    int textRowCount() const { return static_cast<int>(text_.size()); }
    void paintRow(Screen& screen, int row, int line, int attr) const;
    void paintDrawingRow(Screen& screen, int row, int drawingRow) const;
    void paintTextRow(Screen& screen, int row, const TextRow& text, int attr) const;

    const MissionDetails& details_;
    int drawingTop_ = 0, drawingRows_ = 0;
    std::vector<std::string> facts_;
    std::vector<TextRow> text_;
};

// The drawing's rows that hold ink: a wide map's blank rows above and below it are left out.
void inkedRows(const MapDrawing& drawing, int& top, int& count) {
    const auto inked = [&](int row) {
        for (int column = 0; column < kDrawingColumns; ++column) {
            if (drawing.at(row, column).ink != Ink::None) return true;
        }
        return false;
    };
    int first = 0, last = kDrawingRows - 1;
    while (first <= last && !inked(first)) ++first;
    while (last >= first && !inked(last)) --last;
    top = first;
    count = last - first + 1;
}

DetailsDocument::DetailsDocument(const MissionDetails& details, std::string_view lineTitle)
    : details_(details), facts_(detailFacts(details, lineTitle)), text_(textRows(details.text)) {
    if (details.drawing) inkedRows(*details.drawing, drawingTop_, drawingRows_);
}

void DetailsDocument::paint(Screen& screen, int first, int attr) const {
    for (int row = kTop + 1; row < kBottom; ++row) paintRow(screen, row, first + row - kTop - 1, attr);
}

void DetailsDocument::paintRow(Screen& screen, int row, int line, int attr) const {
    if (line < drawingRows_) return paintDrawingRow(screen, row, drawingTop_ + line);
    for (int column = kInsideLeft; column <= kRight; ++column)
        screen.put(row, column, ' ', static_cast<std::uint8_t>(attr));
    line -= drawingRows_;
    if (line < static_cast<int>(facts_.size())) {
        const std::string& fact = facts_[static_cast<std::size_t>(line)];
        for (std::size_t k = 0; k < fact.size() && k < static_cast<std::size_t>(kDetailsTextWidth); ++k)
            screen.put(row, kTextColumn + static_cast<int>(k), static_cast<std::uint8_t>(fact[k]),
                       static_cast<std::uint8_t>(attr));
        return;
    }
    line -= static_cast<int>(facts_.size()) + textStart();
    if (line >= 0 && line < textRowCount()) paintTextRow(screen, row, text_[static_cast<std::size_t>(line)], attr);
}

void DetailsDocument::paintDrawingRow(Screen& screen, int row, int drawingRow) const {
    for (int column = 0; column < kDrawingColumns; ++column) {
        const DrawnCell& cell = details_.drawing->at(drawingRow, column);
        screen.put(row, kInsideLeft + column, cell.glyph, packColour(inkColour(cell.ink), 0));
    }
}

// Each byte as its glyph, a tab as blanks to its stop.
void DetailsDocument::paintTextRow(Screen& screen, int row, const TextRow& text, int attr) const {
    const std::string_view bytes = std::string_view(details_.text).substr(text.offset, text.length);
    int column = 0;
    for (const char c : bytes) {
        const int width = std::min(widthAt(c, column), kDetailsTextWidth - column);
        const auto glyph = static_cast<std::uint8_t>(c == '\t' ? ' ' : c);
        for (int k = 0; k < width; ++k)
            screen.put(row, kTextColumn + column + k, glyph, static_cast<std::uint8_t>(attr));
        column += width;
    }
}

void drawFrame(Context& ctx, std::string_view title) {
    const State& s = ctx.state;
    const std::string shown(title.substr(0, kMostTitle));
    drawWindow(ctx.screen, &ctx.device, kTop, kLeft, kBottom, kRight, 0, 0, s.panelFrame, s.panelAttr, shown);
    const int column = kLeft + (kRight - kLeft + 1 - static_cast<int>(kKeyHint.size())) / 2 + 1;
    printAt(ctx.screen, kKeyHint, kBottom, column, s.panelAttr);
}

bool leaves(const std::string& key) {
    if (keyFirst(key) == kEscape && key.size() == 1) return true;
    return key.size() >= 2 && key[0] == '\0' && keyCode(key) == static_cast<int>(ScanCode::Left);
}

// The first row shown after a key: none moves past the document's last page.
int scrolled(const std::string& key, int first, int rows) {
    const int last = std::max(0, rows - kDetailsPageRows);
    if (key.size() < 2 || key[0] != '\0') return first;
    switch (static_cast<ScanCode>(keyCode(key))) {
    case ScanCode::Up: return std::max(0, first - 1);
    case ScanCode::Down: return std::min(last, first + 1);
    case ScanCode::PgUp: return std::max(0, first - kDetailsPageRows);
    case ScanCode::PgDn: return std::min(last, first + kDetailsPageRows);
    case ScanCode::Home: return 0;
    case ScanCode::End: return last;
    default: return first;
    }
}

std::string shownTitle(const MissionDetails& details, std::string_view lineTitle) {
    const std::string_view title = fieldValue(details, "Title");
    return std::string(title.empty() ? lineTitle : title);
}

void runDetails(Context& ctx, const MissionDetails& details, std::string_view lineTitle) {
    const DetailsDocument document(details, lineTitle);
    drawFrame(ctx, shownTitle(details, lineTitle));
    for (int first = 0;;) {
        document.paint(ctx.screen, first, ctx.state.panelAttr);
        const std::string key = readKey(ctx);
        if (leaves(key)) return;
        first = scrolled(key, first, document.rows());
    }
}

void showNoDetails(Context& ctx) {
    drawPanel(ctx, {10, 10, 13, 69, "No Details"});
    moveAndWrite(ctx, 11, 12, "There are no details of this line in the collection.", true);
    moveAndWrite(ctx, 12, 12, "Hit any key to go back.", true);
    readKey(ctx);
}

}  // namespace

std::vector<TextRow> textRows(std::string_view text, int width) {
    std::vector<TextRow> rows;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = rowEnd(text, at, width);
        rows.push_back({static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(end - at)});
        at = (end < text.size() && endsLine(text[end])) ? pastLineEnd(text, end) : end;
    }
    return rows;
}

std::vector<std::string> detailFacts(const MissionDetails& details, std::string_view lineTitle) {
    std::vector<std::string> rows{labelled("Title:", shownTitle(details, lineTitle))};
    if (const std::string_view author = fieldValue(details, "Author"); !author.empty())
        rows.push_back(labelled("Author:", author));
    addMaps(rows, details);
    if (hasMaps(details) || details.port == PortNeed::Boom)
        rows.push_back(labelled(
            "Needs:", details.port == PortNeed::Boom ? "a Boom-compatible port" : "the vanilla game or any port"));
    if (!details.patches.empty()) addWrapped(rows, "Patches:", details.patches, ", ");
    if (const std::vector<std::string> parts = replacedParts(details.replaces); !parts.empty())
        addWrapped(rows, "Replaces:", parts, ", ");
    if (details.archiveBytes != 0 || details.unpackedBytes != 0) rows.push_back(labelled("Size:", sizesOf(details)));
    return rows;
}

void showDetails(Context& ctx, const std::optional<MissionDetails>& details, std::string_view lineTitle) {
    State& s = ctx.state;
    const ScreenCells saved = saveScreen(ctx.screen);
    if (details) {
        runDetails(ctx, *details, lineTitle);
    } else {
        showNoDetails(ctx);
    }
    restoreScreen(ctx.screen, saved);
    setColours(ctx, s.screenFore, s.screenBack);
}

}  // namespace zeph
