// zeph-make-demo-levels LEVELS TARGET: the demo collection's level archives, made up from the
// lines of LEVELS (demo/levels.txt): games' archives with their text files under TARGET/games, solution
// texts under TARGET/solves.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo_map.hpp"
#include "level_archives.hpp"

namespace {

namespace fs = std::filesystem;
using zeph::levels::Member;

// Strips spaces only, so tabs and carriage returns stay. Text of nothing but spaces has to return
// early, since substr would throw on a start of npos.
std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Empty parts between separators are kept, but one after the last separator is dropped: "a||b|"
// gives "a", "" and "b". A line that ends in its third separator therefore has three fields, and
// main rejects it.
std::vector<std::string> fields(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(trimmed(part));
    return parts;
}

std::string standIn(const std::string& name, const std::string& title) {
    return name + ": " + title + " (demo level: two rooms and an exit)\r\n";
}

// Checks the length and the fixed letters, not the digits: E1M1 and MAP01 pass, E1M10 does not.
bool isMapName(const std::string& lump) {
    const bool episodic = lump.size() == 4 && lump[0] == 'E' && lump[2] == 'M';
    return episodic || (lump.size() == 5 && lump.rfind("MAP", 0) == 0);
}

// What a map's WAD adds after +: SPRITES (a sprite and a flat), DEHACKED, BOOM (a generalized
// sector on the way to the exit).
zeph::levels::Lumps addedLumps(const std::vector<std::string>& words, int& startSpecial) {
    zeph::levels::Lumps lumps;
    for (std::size_t k = 1; k < words.size(); ++k) {
        const zeph::levels::Lumps more = words[k] == "SPRITES" ? zeph::levels::spriteAndFlatLumps()
            : words[k] == "DEHACKED"                           ? zeph::levels::dehackedLump()
                                                               : zeph::levels::Lumps{};
        if (words[k] == "BOOM") startSpecial = zeph::levels::kBoomDamageSector;
        lumps.insert(lumps.end(), more.begin(), more.end());
    }
    return lumps;
}

// NAME.WAD=LUMP is a WAD of that lump and a stand-in text, a map lump (with what + adds) a real,
// small map a port plays; anything else the text alone.
Member member(const std::string& described, const std::string& title, bool heretic) {
    const std::size_t equals = described.find('=');
    const std::string name = described.substr(0, equals);
    if (equals == std::string::npos) return {name, standIn(name, title)};
    const std::vector<std::string> words = fields(described.substr(equals + 1), '+');
    const std::string& lump = words.front();
    zeph::levels::Lumps lumps = {{"README", standIn(name, title)}};
    if (!isMapName(lump)) return {name, zeph::levels::wadOf("PWAD", {{lump, ""}, lumps.front()})};
    int startSpecial = 0;
    const zeph::levels::Lumps added = addedLumps(words, startSpecial);
    lumps.insert(lumps.begin(), added.begin(), added.end());
    return {name, zeph::levels::playableWad(lump, heretic, lumps, startSpecial)};
}

// The fields are the path, the members, the title, the description and an optional game. The
// caller must pass at least four, which main checks.
void makeArchive(const fs::path& target, const std::vector<std::string>& f) {
    const fs::path path = f[0];
    // The path's first directory decides the place: solves/a.zip goes to TARGET/solves/a.zip,
    // heretic/a.zip to TARGET/games/heretic/a.zip.
    const bool solution = path.begin()->string() == "solves";
    const fs::path where = target / (solution ? "" : "games") / path;
    fs::create_directories(where.parent_path());
    const std::string text = zeph::levels::levelText(f[2], f[3], f.size() > 4 ? f[4] : "", false);
    // A path that is itself a text gets no archive, and its members field is ignored.
    if (path.extension() == ".TXT" || path.extension() == ".txt") {
        std::ofstream(where, std::ios::binary) << text << "\r\n" << standIn(path.filename().string(), f[2]);
        return;
    }
    std::vector<Member> members;
    for (const std::string& described : fields(f[1], ' ')) {
        // Two spaces in a row between members leave an empty part, which would otherwise become a
        // member without a name.
        if (described.empty()) continue;
        members.push_back(member(described, f[2], path.begin()->string() == "heretic"));
        // A solution's texts are read as they are: the first one carries the title.
        if (solution && members.size() == 1) members.back().bytes = text + "\r\n" + members.back().bytes;
    }
    zeph::levels::writeZip(where, members);
    // A game's text lies beside its archive, a.txt next to a.zip; a solution already carries it
    // inside its first member.
    if (!solution) std::ofstream(fs::path(where).replace_extension(".txt"), std::ios::binary) << text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: zeph-make-demo-levels LEVELS TARGET\n", stderr);
        return 2;
    }
    std::ifstream levels(argv[1]);
    if (!levels) {
        std::fprintf(stderr, "zeph-make-demo-levels: cannot read %s\n", argv[1]);
        return 2;
    }
    int made = 0;
    for (std::string line; std::getline(levels, line);) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = fields(line, '|');
        if (f.size() < 4) {
            std::fprintf(stderr, "zeph-make-demo-levels: not an archive line: %s\n", line.c_str());
            return 2;
        }
        try {
            makeArchive(argv[2], f);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zeph-make-demo-levels: %s\n", e.what());
            // The first failure ends the run, and the archives made before it stay on disk.
            return 1;
        }
        ++made;
    }
    // A list with no archive lines counts as an error, with the same status as a malformed line.
    return made > 0 ? 0 : 2;
}
