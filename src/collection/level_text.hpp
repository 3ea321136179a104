// The text file that comes with a level in the public archives' template: "Title : ...",
// "Description : ..." with indented continuation lines, "Game : ...".
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "utility/mission_details.hpp"

namespace zeph::collection {

struct LevelText {
    std::string title;
    std::string description;
    std::string game;
};

// The fields found, in code page 437 whatever the text's own (see textToCp437), each with its
// lines joined by single blanks; empty where none is given.
LevelText readLevelText(std::string_view text);

// Every field of the template the text has (Title, Author, Release date, ...), in code page 437,
// in the text's order, each under its name as the text spells it and with its indented lines
// joined by single blanks; a field given twice keeps its first value. Cut to the details' bounds.
std::vector<DetailField> templateFields(std::string_view text);

// "TITLE - description" in code page 437, title upper-cased, blanks collapsed.
std::string catalogueDescription(const LevelText& text, std::string_view fallbackTitle);

}  // namespace zeph::collection
