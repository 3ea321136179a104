#include "collection/archive_plan.hpp"
#include "collection/archive_opener.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "collection/dos_short_name.hpp"
#include "collection/game_recognition.hpp"
#include "collection/level_text.hpp"
#include "collection/mission_facts.hpp"
#include "collection/wad.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kOtherNames = 4;
constexpr std::uint64_t kMostPatchBytes = std::uint64_t{1} << 20;
constexpr std::size_t kMostTextsRead = 8;

std::string baseName(const std::string& memberName) {
    const std::size_t slash = memberName.find_last_of("/\\");
    return slash == std::string::npos ? memberName : memberName.substr(slash + 1);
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

// What a Mac's archiver adds beside the files: resource forks, never a level's.
bool isMacLeftover(const std::string& name) {
    return upperAscii(name).find("__MACOSX/") != std::string::npos || baseName(name).rfind("._", 0) == 0;
}

// What the archive's members may be, strays left aside: Mac leftovers, programs, 0-byte WADs,
// and fillers that unpack to more than 100 times their size where no line needs them. A file a
// line needs that is a bomb, encrypted or climbs out leaves the whole archive out.
struct Listing {
    std::vector<Candidate> candidates;
    bool descent2 = false;
    std::vector<std::string> innerArchives;  // ZIPs inside it, for an archive that holds only those
    std::vector<std::string> leftOut;        // for the log: each stray's name and why
};

std::optional<Role> roleOf(const std::string& name, const std::string& ext) {
    if (ext == "WAD") return Role::WadFile;
    if (gameOfFile(name, ext)) return Role::GameFile;
    if (ext == "DEH" || ext == "BEX") return Role::Patch;
    if (ext == "TXT") return Role::Text;
    return std::nullopt;
}

// Why a member stays off the CD, or empty when it may go on; throws when the archive cannot be used.
std::string whyStray(const ArchiveMember& member, const std::string& name, std::optional<Role>& role) {
    if (isProgramName(name)) return "a program";
    role = roleOf(name, extensionOf(name));
    if (!role) return "no game reads it";
    if (*role == Role::WadFile && member.size == 0) return "empty";
    const std::string problem = oversizeProblem(member);
    const bool needed = *role == Role::WadFile || *role == Role::GameFile;
    if (needed && member.encrypted) throw ArchiveProblem("it is encrypted");
    if (needed && !problem.empty()) throw ArchiveProblem(problem);
    if (member.encrypted) return "encrypted";
    // The problem begins with the member's name.
    if (!problem.empty()) return problem.substr(std::min(problem.size(), member.name.size() + 1));
    if (*role == Role::Text && member.size > kMostTextBytes) return "larger than a text is";
    if (*role == Role::Patch && member.size > kMostPatchBytes) return "larger than a patch is";
    return {};
}

// A member's name as the log shows it: its control bytes would break the build cache's records.
std::string loggedName(const std::string& name) {
    std::string shown = name;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

Listing listMembers(const LevelArchive& archive) {
    Listing listing;
    for (const ArchiveMember& member : archive.members()) {
        if (member.folder || isMacLeftover(member.name)) continue;
        if (climbs(member.name)) throw ArchiveProblem(member.name + " climbs out of its folder");
        const std::string name = upperAscii(baseName(member.name));
        const std::string ext = extensionOf(name);
        if (ext == "MN2") listing.descent2 = true;
        if (ext == "ZIP" && oversizeProblem(member).empty()) listing.innerArchives.push_back(member.name);
        std::optional<Role> role;
        if (const std::string why = whyStray(member, name, role); !why.empty()) {
            listing.leftOut.push_back(loggedName(member.name) + " (" + why + ")");
            continue;
        }
        listing.candidates.push_back({&member, *role, name});
    }
    return listing;
}

// The log's note of what the archive's strays were.
std::vector<std::string> strayNotes(const Listing& listing) {
    if (listing.leftOut.empty()) return {};
    return {"left out of it: " + joinWith(listing.leftOut, ", ")};
}

// What reading the candidates found: each WAD's contents and each text's bytes. Every candidate
// is read once to its end here, so its CRC is checked before anything is written.
struct Findings {
    std::map<std::uint64_t, WadContents> wads;
    std::map<std::uint64_t, std::string> texts;
    std::map<std::uint64_t, WadFindings> details;  // each WAD's, when details are wanted
};

// Where a WAD's bytes are held while it streams past, for its details; none when none are wanted.
struct Holding {
    std::optional<fs::path> scratchFolder;
    std::map<std::uint64_t, HeldWad> wads;
    void feed(const ArchiveMember& m, std::string_view piece) {
        if (scratchFolder) wads.try_emplace(m.index, *scratchFolder, m.size).first->second.feed(piece);
    }
    void finish(const ArchiveMember& m, Findings& found) {
        const auto held = wads.find(m.index);
        if (held == wads.end()) return;
        if (held->second.whole()) found.details[m.index] = readWadFindings(held->second);
        wads.erase(held);
    }
};

Findings readCandidates(const LevelArchive& archive, const std::vector<Candidate>& candidates,
                        const std::optional<fs::path>& detailsScratch = std::nullopt) {
    std::vector<std::uint64_t> wanted;
    std::map<std::uint64_t, Role> roles;
    for (const Candidate& c : candidates) {
        wanted.push_back(c.member->index);
        roles[c.member->index] = c.role;
    }
    std::sort(wanted.begin(), wanted.end());
    Findings found;
    std::map<std::uint64_t, WadScanner> scanners;
    Holding holding{detailsScratch, {}};
    MemberSink sink;
    sink.data = [&](const ArchiveMember& m, std::string_view piece) {
        const Role role = roles.at(m.index);
        if (role == Role::WadFile) {
            scanners[m.index].feed(piece);
            holding.feed(m, piece);
        } else if (role == Role::Text) {
            // Texts are kept to choose the description from: a few are enough, and an archive of
            // thousands of them must not fill the memory. The others are still read to the end,
            // for their CRC, and go on the CD.
            if (found.texts.count(m.index) == 0 && found.texts.size() >= kMostTextsRead) return;
            std::string& text = found.texts[m.index];
            if (text.size() + piece.size() > kMostTextBytes) throw ArchiveProblem(m.name + " is larger than a text is");
            text.append(piece);
        }
    };
    sink.done = [&](const ArchiveMember& m) {
        if (roles.at(m.index) != Role::WadFile) return;
        std::string why;
        const std::optional<WadContents> wad = scanners[m.index].finish(why);
        if (!wad) throw ArchiveProblem(baseName(m.name) + " " + why);
        found.wads[m.index] = *wad;
        scanners.erase(m.index);
        holding.finish(m, found);
    };
    archive.stream(wanted, sink);
    return found;
}

bool hasTemplateFields(const std::string& text) {
    const LevelText level = readLevelText(text);
    return !level.title.empty() || !level.description.empty() || !level.game.empty();
}

// The archive's own text: the one named like the archive, the one in the template, or the first.
std::optional<std::string> innerText(const Listing& listing, const Findings& found, const std::string& archiveStem) {
    std::vector<const std::string*> texts, named;
    for (const Candidate& c : listing.candidates) {
        const auto it = found.texts.find(c.member->index);
        if (it == found.texts.end()) continue;
        texts.push_back(&it->second);
        if (stemOf(c.upperName) == upperAscii(archiveStem)) named.push_back(&it->second);
    }
    for (const auto* group : {&named, &texts}) {
        for (const std::string* text : *group) {
            if (hasTemplateFields(*text)) return *text;
        }
    }
    if (!named.empty()) return *named.front();
    if (!texts.empty()) return *texts.front();
    return std::nullopt;
}

std::string gameFolder(Game game) { return cdFolderOf(rowOf(game)); }

std::vector<CatalogueEntry> missionEntries(Game game, std::size_t mapWads, const std::string& description) {
    const GameRow& row = rowOf(game);
    if (!row.letterGroups) return {{std::string(row.catalogue), cdFolderOf(row)}};
    if (mapWads >= 2) return {{combinationCatalogue(row), cdFolderOf(row) + "/" + std::string(kCombinationFolder)}};
    const std::string group = letterGroup(description);
    return {{letterGroupCatalogue(row, group), cdFolderOf(row) + "/" + letterGroupFolder(group)}};
}

std::vector<CatalogueEntry> addOnEntries(Kind kind, bool doom, bool doom2) {
    const AddOn addOn = kind == Kind::Music ? AddOn::Music : AddOn::Sound;
    std::vector<CatalogueEntry> entries;
    for (Game game : {Game::Doom, Game::Doom2}) {
        const bool named = game == Game::Doom ? doom : doom2;
        // Neither game named: the add-on goes to both.
        if (named || (!doom && !doom2))
            entries.push_back({addOnCatalogue(addOn, rowOf(game)), addOnFolder(addOn, rowOf(game))});
    }
    return entries;
}

// The files of a line first, under their 8.3 names, then what goes on the CD beside them; a
// second file that would take a name already given is a stray copy, unless the line needs it.
void pick(ArchivePlan& plan, const std::vector<const Candidate*>& named, const std::vector<const Candidate*>& beside) {
    std::map<std::string, std::string> seen;
    for (const Candidate* c : named) {
        const std::string dosName = shortDosName(baseName(c->member->name));
        if (seen.count(dosName) != 0) {
            throw ArchiveProblem(seen[dosName] + " and " + c->member->name + " cannot both become " + dosName);
        }
        seen[dosName] = c->member->name;
        plan.members.push_back({*c->member, dosName});
        plan.names.push_back(dosName);
    }
    for (const Candidate* c : beside) {
        const std::string dosName = shortDosName(baseName(c->member->name));
        if (!seen.emplace(dosName, c->member->name).second) continue;
        plan.members.push_back({*c->member, dosName});
        plan.patch = plan.patch || c->role == Role::Patch;
    }
}

// The source can go on the CD as it is: a ZIP DOS reads holding exactly what was picked, each
// member under its own 8.3 name.
bool isDosReady(const LevelArchive& archive, const ArchivePlan& plan) {
    if (!archive.isZip() || archive.usesZip64() || archive.members().size() != plan.members.size()) return false;
    return std::all_of(plan.members.begin(), plan.members.end(), [](const PickedMember& m) {
        return !m.source.encrypted && isDosMethod(m.source.method) && m.source.name == m.dosName;
    });
}

// A patch is for players to know of: DOS has to load it with the game's -deh option. The mark
// ends the part of the description the picker shows, or it would be cut off there.
std::string withPatchMark(const std::string& description) {
    const std::string mark = " (DEH)";
    if (description.size() + mark.size() <= kShownDescription) return description + mark;
    std::string shown = description.substr(0, kShownDescription - mark.size());
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown + mark;
}

// What the details of an archive's lines are made of.
struct DetailsContext {
    const Findings& found;
    std::string_view text;  // the one that describes the level
    bool wanted;
};

struct Context {
    const LevelArchive& archive;
    const fs::path& source;
    const LevelText& level;
    const std::string& stem;
    DetailsContext details;
};

// What zeph shows of a plan's line: its members as the CD archive holds them, with what reading
// them found; maps are drawn only of the games whose maps the builder reads.
std::string planDetails(const DetailsContext& c, const ArchivePlan& plan, bool drawable) {
    if (!c.wanted) return {};
    DetailsInput input{c.text, {}, 0, drawable};
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(plan.source, error);
    input.archiveBytes = error ? 0 : bytes;
    for (const PickedMember& m : plan.members) {
        const std::string ext = extensionOf(m.dosName);
        const auto wad = c.found.details.find(m.source.index);
        const WadFindings* findings = wad != c.found.details.end() ? &wad->second : nullptr;
        input.members.push_back({m.dosName, m.source.size, findings, ext == "DEH" || ext == "BEX"});
    }
    return packDetails(missionDetails(input));
}

std::optional<ArchivePlan> missionPlan(const Context& c, const Sorted& s, const Level& level, std::string& whyNot) {
    const bool wadGame = level.game == Game::Doom || level.game == Game::Doom2 || level.game == Game::Heretic;
    std::vector<const Candidate*> named = level.maps;
    if (wadGame) named.insert(named.end(), s.support.begin(), s.support.end());
    // As many as the loader reads of the game's lines.
    const std::size_t most = rowOf(level.game).lineNames;
    if (named.size() > most) {
        whyNot = "its " + gameFolder(level.game) + " version has " + std::to_string(named.size()) +
            " files to play, more than the " + std::to_string(most) + " names a line holds";
        return std::nullopt;
    }
    std::vector<const Candidate*> beside = s.texts;
    if (wadGame) beside.insert(beside.begin(), s.patches.begin(), s.patches.end());
    ArchivePlan plan;
    plan.source = c.source;
    plan.kind = Kind::Mission;
    pick(plan, named, beside);
    plan.patch = plan.patch ||
        std::any_of(named.begin(), named.end(), [&](const Candidate* n) { return s.withDehacked.count(n) != 0; });
    plan.description = catalogueDescription(c.level, c.stem);
    if (plan.patch) plan.description = withPatchMark(plan.description);
    plan.entries = missionEntries(level.game, level.maps.size(), plan.description);
    plan.dosReady = isDosReady(c.archive, plan);
    plan.details = planDetails(c.details, plan, wadGame);
    return plan;
}

std::optional<ArchivePlan> addOnPlan(const Context& c, const Sorted& s, const NamedGames& named, std::string& whyNot) {
    const bool music = !s.music.empty();
    const auto& wads = music ? s.music : s.sounds;
    if (wads.empty()) return std::nullopt;
    if (wads.size() > 1) {
        whyNot = "has " + std::to_string(wads.size()) + " add-on WADs, more than the one a line names";
        return std::nullopt;
    }
    ArchivePlan plan;
    plan.source = c.source;
    plan.kind = music ? Kind::Music : Kind::Sound;
    pick(plan, wads, s.texts);
    plan.description = catalogueDescription(c.level, c.stem);
    // The tracks' names tell DOOM's music from DOOM II's; sounds have one set of names.
    const bool byLumps = music && (s.doomMusic || s.doom2Music);
    plan.entries = addOnEntries(plan.kind, byLumps ? s.doomMusic : named.doom, byLumps ? s.doom2Music : named.doom2);
    plan.dosReady = isDosReady(c.archive, plan);
    plan.details = planDetails(c.details, plan, false);
    return plan;
}

Analysis analyseOpened(const LevelArchive& archive, const fs::path& source,
                       const std::optional<std::string>& siblingText, const fs::path& scratchFolder, bool details,
                       bool outermost = true);

// The text that describes the level: of the one from outside (beside the archive, or around an
// inner one) and the archive's own, the first in the template; else the outside one, as before.
std::optional<std::string> describingText(const std::optional<std::string>& outside,
                                          const std::optional<std::string>& own) {
    for (const auto* text : {&outside, &own}) {
        if (*text && hasTemplateFields(**text)) return *text;
    }
    return outside ? outside : own;
}

// A level packed once more, as a ZIP inside the ZIP: the one inner archive that holds it.
std::optional<Analysis> analyseInner(const LevelArchive& archive, const Listing& listing, const fs::path& source,
                                     const std::optional<std::string>& siblingText, const fs::path& scratchFolder,
                                     bool details) {
    if (listing.innerArchives.size() != 1) return std::nullopt;
    const InnerArchive inner(archive, listing.innerArchives.front(), scratchFolder);
    Analysis analysis = analyseOpened(inner.archive(), source, siblingText, scratchFolder, details, false);
    if (analysis.plans.empty()) return std::nullopt;
    for (ArchivePlan& plan : analysis.plans) {
        plan.inner = listing.innerArchives.front();
        plan.dosReady = false;  // the CD gets the inner archive, repacked
    }
    return analysis;
}

// What the log says of a level's patch: a file DOS loads with -deh, or a lump only ports read.
std::string patchNote(const Sorted& sorted) {
    if (!sorted.patches.empty()) return "comes with a DEHACKED patch, on the CD beside its WADs: load it with -deh";
    return "holds its DEHACKED patch inside its WAD, which DOS DOOM does not load";
}

// Why an archive of one of the games gives no line.
std::string whyNothing(const std::string& whyNot, const Sorted& sorted, const Listing& listing) {
    if (!whyNot.empty()) return whyNot;
    if (sorted.iwad) return "holds an IWAD, a whole game rather than an add-on";
    if (!listing.innerArchives.empty()) return "holds only other archives, and nothing a game can play";
    return "holds nothing a game can play";
}

// The log's notes of an archive taken: a patch that comes with it, and its strays.
void addNotes(Analysis& analysis, const Listing& listing, const Sorted& sorted) {
    const bool patched =
        std::any_of(analysis.plans.begin(), analysis.plans.end(), [](const ArchivePlan& p) { return p.patch; });
    if (patched) analysis.notes.push_back(patchNote(sorted));
    for (std::string& note : strayNotes(listing)) analysis.notes.push_back(std::move(note));
}

Analysis analyseOpened(const LevelArchive& archive, const fs::path& source,
                       const std::optional<std::string>& siblingText, const fs::path& scratchFolder, bool details,
                       bool outermost) {
    const Listing listing = listMembers(archive);
    const Findings found =
        readCandidates(archive, listing.candidates, details ? std::optional(scratchFolder) : std::nullopt);
    const std::string stem = archiveStem(source);
    const std::optional<std::string> text = describingText(siblingText, innerText(listing, found, stem));
    const LevelText level = readLevelText(text.value_or(""));
    const NamedGames named = gamesNamed(level.game);
    const Sorted sorted = sortCandidates(listing.candidates, found.wads);
    Analysis analysis;
    if (std::string other = otherGame(sorted, listing.descent2, named); !other.empty()) {
        analysis.leftOut = std::move(other);
        return analysis;
    }
    const bool heretic = named.heretic || pathMentionsHeretic(source);
    const Context context{archive, source, level, stem, {found, text ? std::string_view(*text) : "", details}};
    std::string whyNot;
    for (const Level& l : levelsOf(sorted, heretic)) {
        if (std::optional<ArchivePlan> plan = missionPlan(context, sorted, l, whyNot)) {
            analysis.plans.push_back(std::move(*plan));
        } else {
            analysis.notes.push_back(whyNot);
        }
    }
    if (analysis.plans.empty() && whyNot.empty()) {
        if (std::optional<ArchivePlan> plan = addOnPlan(context, sorted, named, whyNot))
            analysis.plans.push_back(std::move(*plan));
    }
    addNotes(analysis, listing, sorted);
    if (analysis.plans.empty() && whyNot.empty() && outermost && !sorted.iwad) {
        if (auto inner = analyseInner(archive, listing, source, text, scratchFolder, details)) return std::move(*inner);
    }
    if (analysis.plans.empty()) {
        analysis.leftOut = whyNothing(whyNot, sorted, listing);
        analysis.notes.clear();
    }
    return analysis;
}

}  // namespace

std::string letterGroup(const std::string& description) {
    static constexpr const char* kGroups[] = {"A-C", "D-F", "G-I", "J-L", "M-O", "P-R", "S-U", "V-Z"};
    const char first = description.empty() ? '1' : upperAscii(description.substr(0, 1))[0];
    if (first < 'A' || first > 'Z') return "1-9";
    return kGroups[first >= 'V' ? 7 : (first - 'A') / 3];
}

bool isArchiveName(const fs::path& path) {
    static const std::set<std::string> kExtensions = {".ZIP", ".7Z",  ".RAR", ".LHA", ".LZH", ".TAR",
                                                      ".TGZ", ".GZ",  ".BZ2", ".TBZ", ".XZ",  ".TXZ",
                                                      ".Z",   ".EXE", ".ARJ", ".ZOO", ".ARC"};
    return kExtensions.count(upperAscii(path.extension().string())) != 0;
}

std::string archiveStem(const fs::path& path) {
    const fs::path stem = path.stem();
    return upperAscii(stem.extension().string()) == ".TAR" ? stem.stem().string() : stem.string();
}

Analysis analyseArchive(const fs::path& archive, const std::optional<std::string>& siblingText,
                        const fs::path& scratchFolder, bool details) {
    std::unique_ptr<LevelArchive> opened;
    try {
        opened = openLevelArchive(archive);
    } catch (const ArchiveProblem& problem) {
        // A program beside the levels that is no self-extracting archive is just a program.
        if (isProgramName(archive.filename().string()))
            return {{}, "is a program, not a self-extracting archive", false, {}};
        return {{}, problem.what(), true, {}};
    }
    try {
        return analyseOpened(*opened, archive, siblingText, scratchFolder, details);
    } catch (const ArchiveProblem& problem) {
        return {{}, problem.what(), true, {}};
    }
}

namespace {

// The details of a solution's line: its text and its fields.
std::string solutionDetails(std::string_view text, const ArchivePlan& plan, bool details) {
    const Findings none;
    return planDetails({none, text, details}, plan, false);
}

Analysis plainSolution(const fs::path& file, const std::string& stem, bool details) {
    // The viewer shows it, DOS must never run it: a text by its name and by its bytes.
    if (isProgramName(file.filename().string())) return {{}, "is a program, not a text", false, {}};
    const std::optional<std::string> text = readBoundedFile(file, kMostTextBytes);
    if (!text) return {{}, "is larger than a text of solutions is (1 MiB) or cannot be read", false, {}};
    if (!looksLikeText(*text)) return {{}, "is not text: it holds NUL or control bytes", false, {}};
    ArchivePlan plan;
    plan.source = file;
    plan.kind = Kind::Solution;
    plan.description = catalogueDescription(readLevelText(*text), stem);
    plan.entries = {{std::string(kSolutionsCatalogue), ""}};
    plan.details = solutionDetails(*text, plan, details);
    return {{std::move(plan)}, {}, false, {}};
}

Analysis archivedSolution(const fs::path& file, const std::string& stem, bool details) {
    const std::unique_ptr<LevelArchive> archive = openLevelArchive(file);
    const Listing listing = listMembers(*archive);
    std::vector<const Candidate*> texts;
    for (const Candidate& c : listing.candidates) {
        if (c.role == Role::Text) texts.push_back(&c);
    }
    if (texts.empty()) return {{}, "holds no text file", false, {}};
    if (texts.size() > kOtherNames) return {{}, "holds more than four text files", false, {}};
    std::vector<Candidate> onlyTexts;
    onlyTexts.reserve(texts.size());
    for (const Candidate* c : texts) onlyTexts.push_back(*c);
    const Findings found = readCandidates(*archive, onlyTexts);
    const std::string text = innerText(listing, found, stem).value_or("");
    ArchivePlan plan;
    plan.source = file;
    plan.kind = Kind::Solution;
    plan.description = catalogueDescription(readLevelText(text), stem);
    pick(plan, texts, {});
    plan.dosReady = isDosReady(*archive, plan);
    plan.entries = {{std::string(kSolutionsCatalogue), std::string(kSolutionsFolder)}};
    plan.details = solutionDetails(text, plan, details);
    return {{std::move(plan)}, {}, false, strayNotes(listing)};
}

}  // namespace

Analysis analyseSolution(const fs::path& file, bool details) {
    const std::string stem = file.stem().string();
    if (!isArchiveName(file)) return plainSolution(file, stem, details);
    try {
        return archivedSolution(file, stem, details);
    } catch (const ArchiveProblem& problem) {
        return {{}, problem.what(), true, {}};
    }
}

}  // namespace zeph::collection
