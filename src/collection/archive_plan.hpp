// What one source archive becomes: the game and catalogue it belongs to, the members to put on
// the CD and pass to the game, and the description; or why it is left out.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "collection/zip_reader.hpp"

namespace zeph::collection {

enum class Game { Doom, Doom2, Heretic, Triad, Descent, Wolf, Spear };
enum class Kind { Mission, Music, Sound, Solution };

// A member of the source archive as it goes into the CD archive, under its 8.3 name.
struct PickedMember {
    ZipMember source;
    std::string dosName;
};

// One line of one catalogue.
struct CatalogueEntry {
    std::string catalogue;  // DOOMA-C.DAT, MUSIC2.DAT, ...
    std::string cdFolder;   // below the CD root, with / : DOOM/WADS-A-C
};

struct ArchivePlan {
    std::filesystem::path source;
    Kind kind = Kind::Mission;
    std::vector<PickedMember> members;  // what the CD archive holds
    std::vector<std::string> names;     // what the line names: for the game, or the add-on's file
    std::string description;            // code page 437
    std::vector<CatalogueEntry> entries;
    bool dosReady = false;  // the source itself can go on the CD as it is
};

struct Analysis {
    std::optional<ArchivePlan> plan;
    std::string leftOut;  // the reason, when there is no plan
};

// sourceRoot is the folder the archive was found under (its folders may say "heretic");
// siblingText the NAME.txt beside it, if any.
Analysis analyseArchive(const std::filesystem::path& archive, const std::filesystem::path& sourceRoot,
                        const std::optional<std::string>& siblingText);

// An archive of text files from the solutions folder, or a plain text file.
Analysis analyseSolution(const std::filesystem::path& file);

// The letter-group suffix of a description: "A-C" and so on, "1-9" for digits and the rest.
std::string letterGroup(const std::string& description);

}  // namespace zeph::collection
