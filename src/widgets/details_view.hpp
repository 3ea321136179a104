// The details screen of a catalogue line: the drawing of its first map in its inks, the facts a
// player chooses by (title, author, maps, the port it needs, sizes) below it, then its text, on
// one framed screen that Up, Down, PgUp, PgDn, Home and End scroll. Everything shown comes from
// an archive and is hostile: it reaches the screen only as code page 437 glyphs, and its layout
// takes one pass over the text.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"
#include "utility/mission_details.hpp"

namespace zeph {

// The text's width on the screen: the frame's inside less a blank column each side.
inline constexpr int kDetailsTextWidth = 76;
// Rows of the frame's inside, the rows a page scrolls by.
inline constexpr int kDetailsPageRows = 23;

// One shown row of the text: bytes of it, without their line end, that fill at most the width
// once a tab is taken to the next multiple of 8.
struct TextRow {
    std::uint32_t offset = 0, length = 0;
    bool operator==(const TextRow&) const = default;
};
// CR LF, LF or CR end a line; a line too wide is wrapped at the width. A last line without an
// end is a row; an empty text has none.
std::vector<TextRow> textRows(std::string_view text, int width = kDetailsTextWidth);

// The facts below the drawing, one row each (a long list of maps takes several): the title,
// the author, each WAD's maps, the port it needs, its patches, what it replaces and its sizes.
// lineTitle stands in for a record without a title.
std::vector<std::string> detailFacts(const MissionDetails& details, std::string_view lineTitle);

// Shows the details until Escape or Left; a line without details gets a panel that says so,
// until a key. The screen is given back as it was.
void showDetails(Context& ctx, const std::optional<MissionDetails>& details, std::string_view lineTitle);

}  // namespace zeph
