#include "collection/archive_plan.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "collection/dos_short_name.hpp"
#include "collection/level_text.hpp"
#include "collection/wad.hpp"
#include "utility/dos_names.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kDoomNames = 10;
constexpr std::size_t kOtherNames = 4;

std::string baseName(const std::string& memberName) {
    const std::size_t slash = memberName.find_last_of("/\\");
    return slash == std::string::npos ? memberName : memberName.substr(slash + 1);
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : upperAscii(name.substr(dot + 1));
}

std::string stemOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A member that would land outside the folder it is unpacked into.
bool climbs(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':')) return true;
    std::string part;
    for (char c : name + "/") {
        if (c == '/' || c == '\\') {
            if (part == "..") return true;
            part.clear();
        } else {
            part += c;
        }
    }
    return false;
}

bool mentionsHeretic(const std::string& text) { return upperAscii(text).find("HERETIC") != std::string::npos; }

bool pathMentionsHeretic(const fs::path& archive, const fs::path& root) {
    for (const fs::path& part : archive.lexically_relative(root).parent_path()) {
        if (mentionsHeretic(part.string())) return true;
    }
    return false;
}

// What the members say, gathered in one pass.
struct Findings {
    std::vector<ZipMember> doomMaps, doom2Maps, music, sounds, wolf, spear, triad, descent, text;
    ZipMember doomMusicWad{};
    bool doomMusic = false, doom2Music = false, iwad = false;
};

void noteWad(const ZipReader& zip, const ZipMember& member, Findings& found) {
    std::string why;
    const std::optional<WadContents> wad = readWad(zip.read(member), why);
    if (!wad) throw ArchiveProblem(baseName(member.name) + " " + why);
    if (wad->iwad) {
        found.iwad = true;
    } else if (wad->doom2Maps) {
        found.doom2Maps.push_back(member);
    } else if (wad->doomMaps) {
        found.doomMaps.push_back(member);
    } else if (wad->music) {
        found.music.push_back(member);
        found.doomMusic = found.doomMusic || wad->doomMusic;
        found.doom2Music = found.doom2Music || wad->doom2Music;
    } else if (wad->sounds) {
        found.sounds.push_back(member);
    }
}

Findings survey(const ZipReader& zip) {
    Findings found;
    for (const ZipMember& member : zip.members()) {
        if (member.folder) continue;
        if (climbs(member.name)) throw ArchiveProblem(member.name + " climbs out of its folder");
        if (member.encrypted) throw ArchiveProblem("it is encrypted");
        if (const std::string problem = oversizeProblem(member); !problem.empty()) throw ArchiveProblem(problem);
        const std::string name = upperAscii(baseName(member.name));
        const std::string ext = extensionOf(name);
        if (ext == "WAD") {
            noteWad(zip, member, found);
        } else if (name == "GAMEMAPS.WL6" || name == "MAPHEAD.WL6" || name == "VSWAP.WL6") {
            found.wolf.push_back(member);
        } else if (name == "GAMEMAPS.SOD" || name == "MAPHEAD.SOD") {
            found.spear.push_back(member);
        } else if (ext == "RTL" || ext == "RTC") {
            found.triad.push_back(member);
        } else if (ext == "HOG" || ext == "MSN" || ext == "RDL") {
            found.descent.push_back(member);
        } else if (ext == "TXT") {
            found.text.push_back(member);
        }
    }
    return found;
}

std::optional<std::string> innerText(const ZipReader& zip, const Findings& found, const std::string& archiveStem) {
    if (found.text.empty()) return std::nullopt;
    for (const ZipMember& member : found.text) {
        if (upperAscii(stemOf(baseName(member.name))) == upperAscii(archiveStem)) return zip.read(member);
    }
    return zip.read(found.text.front());
}

std::string gameFolder(Game game) {
    switch (game) {
    case Game::Doom: return "DOOM";
    case Game::Doom2: return "DOOM2";
    case Game::Heretic: return "HERETIC";
    case Game::Triad: return "TRIAD";
    case Game::Descent: return "DESCENT";
    case Game::Wolf: return "WOLF";
    case Game::Spear: return "SPEAR";
    }
    return {};
}

std::vector<CatalogueEntry> missionEntries(Game game, std::size_t names, const std::string& description) {
    if (game == Game::Doom || game == Game::Doom2) {
        const std::string word = gameFolder(game);
        const std::string number = game == Game::Doom ? "1" : "2";
        if (names >= 2) return {{"COMBOS" + number + ".DAT", word + "/COMBOS"}};
        const std::string group = letterGroup(description);
        return {{word + group + ".DAT", word + "/WADS-" + group}};
    }
    return {{gameFolder(game) + ".DAT", gameFolder(game)}};
}

std::vector<CatalogueEntry> addOnEntries(Kind kind, bool doom, bool doom2) {
    const std::string word = kind == Kind::Music ? "MUSIC" : "SOUNDS";
    std::vector<CatalogueEntry> entries;
    if (doom || !doom2) entries.push_back({word + "1.DAT", word + "/DOOM"});
    if (doom2 || !doom) entries.push_back({word + "2.DAT", word + "/DOOM2"});
    return entries;
}

void pick(ArchivePlan& plan, const std::vector<ZipMember>& members) {
    std::map<std::string, std::string> seen;
    for (const ZipMember& member : members) {
        const std::string dosName = shortDosName(baseName(member.name));
        if (seen.count(dosName) != 0) {
            throw ArchiveProblem(seen[dosName] + " and " + member.name + " cannot both become " + dosName);
        }
        seen[dosName] = member.name;
        plan.members.push_back({member, dosName});
        plan.names.push_back(dosName);
    }
}

bool isDosReady(const ZipReader& zip) {
    if (zip.usesZip64()) return false;
    return std::all_of(zip.members().begin(), zip.members().end(), [](const ZipMember& m) {
        return !m.folder && !m.encrypted && isDosMethod(m.method) && m.name == shortDosName(m.name) &&
               m.name.find('/') == std::string::npos;
    });
}

struct Choice {
    Kind kind;
    Game game;
    const std::vector<ZipMember>* members;
};

std::optional<Choice> choose(const Findings& found, bool heretic) {
    if (!found.doom2Maps.empty()) return Choice{Kind::Mission, Game::Doom2, &found.doom2Maps};
    if (!found.doomMaps.empty()) return Choice{Kind::Mission, heretic ? Game::Heretic : Game::Doom, &found.doomMaps};
    if (!found.wolf.empty()) return Choice{Kind::Mission, Game::Wolf, &found.wolf};
    if (!found.spear.empty()) return Choice{Kind::Mission, Game::Spear, &found.spear};
    if (!found.triad.empty()) return Choice{Kind::Mission, Game::Triad, &found.triad};
    if (!found.descent.empty()) return Choice{Kind::Mission, Game::Descent, &found.descent};
    if (!found.music.empty()) return Choice{Kind::Music, Game::Doom, &found.music};
    if (!found.sounds.empty()) return Choice{Kind::Sound, Game::Doom, &found.sounds};
    return std::nullopt;
}

}  // namespace

std::string letterGroup(const std::string& description) {
    static constexpr const char* kGroups[] = {"A-C", "D-F", "G-I", "J-L", "M-O", "P-R", "S-U", "V-Z"};
    const char first = description.empty() ? '1' : upperAscii(description.substr(0, 1))[0];
    if (first < 'A' || first > 'Z') return "1-9";
    return kGroups[first >= 'V' ? 7 : (first - 'A') / 3];
}

Analysis analyseArchive(const fs::path& archive, const fs::path& sourceRoot,
                        const std::optional<std::string>& siblingText) {
    try {
        const ZipReader zip(archive);
        const Findings found = survey(zip);
        const std::string stem = archive.stem().string();
        const std::optional<std::string> text = siblingText ? siblingText : innerText(zip, found, stem);
        const LevelText level = readLevelText(text.value_or(""));
        const bool heretic = mentionsHeretic(level.game) || pathMentionsHeretic(archive, sourceRoot);
        const std::optional<Choice> choice = choose(found, heretic);
        if (!choice) {
            return {std::nullopt, found.iwad ? "holds an IWAD, a whole game rather than an add-on"
                                             : "holds nothing a game can play"};
        }
        ArchivePlan plan;
        plan.source = archive;
        plan.kind = choice->kind;
        plan.description = catalogueDescription(level, stem);
        const bool doomLike = choice->game == Game::Doom || choice->game == Game::Doom2;
        const std::size_t most = choice->kind == Kind::Mission ? (doomLike ? kDoomNames : kOtherNames) : 1;
        if (choice->members->size() > most) {
            return {std::nullopt, "has " + std::to_string(choice->members->size()) + " files to play, more than a line holds"};
        }
        pick(plan, *choice->members);
        plan.dosReady = isDosReady(zip);
        if (choice->kind == Kind::Mission) {
            plan.entries = missionEntries(choice->game, plan.names.size(), plan.description);
        } else if (choice->kind == Kind::Music) {
            plan.entries = addOnEntries(Kind::Music, found.doomMusic, found.doom2Music);
        } else {
            const std::string game = upperAscii(level.game);
            const bool doom2 = game.find("DOOM2") != std::string::npos || game.find("DOOM II") != std::string::npos;
            const bool doom = !doom2 && game.find("DOOM") != std::string::npos;
            plan.entries = addOnEntries(Kind::Sound, doom, doom2);
        }
        return {std::move(plan), {}};
    } catch (const ArchiveProblem& problem) {
        return {std::nullopt, problem.what()};
    }
}

Analysis analyseSolution(const fs::path& file) {
    const std::string stem = file.stem().string();
    if (upperAscii(file.extension().string()) != ".ZIP") {
        // The viewer shows it, DOS must never run it: a text by its name and by its bytes.
        if (isProgramName(file.filename().string())) return {std::nullopt, "is a program, not a text"};
        const std::optional<std::string> text = readBoundedFile(file, kMostTextBytes);
        if (!text) return {std::nullopt, "is larger than a text of solutions is (1 MiB) or cannot be read"};
        if (!looksLikeText(*text)) return {std::nullopt, "is not text: it holds NUL or control bytes"};
        ArchivePlan plan;
        plan.source = file;
        plan.kind = Kind::Solution;
        plan.description = catalogueDescription(readLevelText(*text), stem);
        plan.entries = {{"SOLVES.DAT", ""}};
        return {std::move(plan), {}};
    }
    try {
        const ZipReader zip(file);
        const Findings found = survey(zip);
        if (found.text.empty()) return {std::nullopt, "holds no text file"};
        if (found.text.size() > kOtherNames) return {std::nullopt, "holds more than four text files"};
        ArchivePlan plan;
        plan.source = file;
        plan.kind = Kind::Solution;
        plan.description = catalogueDescription(readLevelText(innerText(zip, found, stem).value_or("")), stem);
        pick(plan, found.text);
        plan.dosReady = isDosReady(zip);
        plan.entries = {{"SOLVES.DAT", "SOLVES"}};
        return {std::move(plan), {}};
    } catch (const ArchiveProblem& problem) {
        return {std::nullopt, problem.what()};
    }
}

}  // namespace zeph::collection
