// What one source archive becomes: the game and catalogue each of its levels belongs to, the
// members to put on the CD and pass to the game, and the description; or why it is left out.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "collection/level_archive.hpp"

namespace zeph::collection {

enum class Kind { Mission, Music, Sound, Solution };

// A member of the source archive as it goes into the CD archive, under its 8.3 name.
struct PickedMember {
    ArchiveMember source;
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
    std::vector<PickedMember> members;  // what the CD archive holds: the named files, a patch, texts
    std::vector<std::string> names;     // what the line names: for the game, or the add-on's file
    std::string description;            // code page 437
    std::vector<CatalogueEntry> entries;
    bool dosReady = false;  // the source itself can go on the CD as it is
    bool patch = false;     // a DEHACKED patch comes with the level
    std::string inner;      // the archive inside the source that holds the level, if it is one
    std::string details;    // what zeph shows of the line before it is played, packed (packDetails); empty when none
};

struct Analysis {
    std::vector<ArchivePlan> plans;  // one per game the archive has a version for
    std::string leftOut;             // why nothing of it is taken, when there is no plan
    bool unreadable = false;         // it could not be read, rather than holding nothing for zeph
    std::vector<std::string> notes;  // for the log: a patch that comes with the level, a version left out
};

// siblingText is the NAME.txt beside the archive, if any. The archive's folders may say "heretic".
// An archive inside it, and what of a large WAD memory does not hold, go into scratchFolder while
// it is read. Without details, its plans have none and its WADs' maps are not read.
Analysis analyseArchive(const std::filesystem::path& archive, const std::optional<std::string>& siblingText,
                        const std::filesystem::path& scratchFolder, bool details = true);

// An archive of text files from the solutions folder, or a plain text file.
Analysis analyseSolution(const std::filesystem::path& file, bool details = true);

// The letter-group suffix of a description: "A-C" and so on, "1-9" for digits and the rest.
std::string letterGroup(const std::string& description);

// The source archives the builder reads, by their names: ZIP, 7z, RAR, LHA, tar and the rest.
bool isArchiveName(const std::filesystem::path& path);
// The archive's name without its extensions: "monastery" of monastery.tar.gz as of monastery.zip.
std::string archiveStem(const std::filesystem::path& path);

}  // namespace zeph::collection
