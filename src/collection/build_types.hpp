// What a build is asked to do and what it reports, shared by the builder's stages.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeph::collection {

struct BuildOptions {
    std::vector<std::filesystem::path> sources;
    std::filesystem::path collection;
    std::optional<std::filesystem::path> solutions;
    // Lines no archive gives (a DUMMY add-on, say): DIR/NAME.DAT lines go after the built lines
    // of catalogue NAME.DAT, and DIR/cd is copied onto the CD.
    std::optional<std::filesystem::path> extras;
    unsigned jobs = 1;
    bool wait = true;                // for another build of the collection to end, rather than stop at once
    std::filesystem::path helpFile;  // ZEPH.HLP to copy in when the collection has none
    bool details = true;             // each line's details beside its catalogue; off for the bench's floor
};

struct LeftOut {
    std::filesystem::path source;
    std::string reason;
    bool failure = false;  // it could not be read, and may hold a level
};

struct BuildReport {
    std::map<std::string, int> lines;  // per catalogue
    std::vector<LeftOut> leftOut;
    std::vector<LeftOut> notes;  // taken, with something a player should know, or a copy of another
    // Archives that could not be read: the only ones that make the build's exit status 1.
    std::size_t failures() const;
};

// A failure that stops the whole build, before anything of the collection is replaced.
struct BuildFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace zeph::collection
