#include "run/native_play.hpp"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <map>

#include "run/cd_members.hpp"
#include "run/dos_world.hpp"
#include "run/iwad_search.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/printable.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// Runs that put a copy in place while this one does, each replacing a stale one, are outwaited
// this many times.
constexpr int kPlacings = 4;

bool isPatch(std::string_view name) {
    const std::string upper = upperAscii(name);
    return endsWith(upper, ".DEH") || endsWith(upper, ".BEX");
}
bool isText(std::string_view name) {
    const std::string upper = upperAscii(name);
    return endsWith(upper, ".TXT") || endsWith(upper, ".DIZ");
}

// A patch's name goes to the port, which prints it: an 8.3 name of plain ASCII, nothing else.
bool isPlainPatchName(std::string_view name) {
    return isPlainDosName(name) &&
        std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The file a member becomes in the mission's folder: a name the line gives, or the archive's own
// patch; empty for the rest. A patch of another name is left out, said when told to.
std::string missionMember(const LaunchRecord& record, std::string_view member, bool sayLeftOut) {
    std::string named = fileNamed(record.files, member);
    if (!named.empty() || !isPatch(member)) return named;
    if (isPlainPatchName(member)) return upperAscii(member);
    if (sayLeftOut) {
        say("the patch " + std::string(member) + " in " + record.archive +
            " is left out: its name is no plain DOS name");
    }
    return {};
}

// An archive of the CD and which of its members go into the mission's folder, as what.
struct Piece {
    std::string archive;
    std::function<std::string(std::string_view)> wanted;
};

std::vector<Piece> piecesOf(const LaunchRecord& record, bool sayLeftOut) {
    std::vector<Piece> pieces{
        {record.archive, [&record, sayLeftOut](std::string_view m) { return missionMember(record, m, sayLeftOut); }}};
    for (const auto& addOn :
         {std::pair{&record.soundArchive, &record.soundFile}, std::pair{&record.musicArchive, &record.musicFile}}) {
        const std::string* file = addOn.second;
        if (!addOn.first->empty())
            pieces.push_back({*addOn.first, [file](std::string_view m) { return fileNamed({*file}, m); }});
    }
    return pieces;
}

// What a whole copy holds, by file name: each file's size and CRC; nothing when two members
// would be one file or a file of the line is missing, which no unpack puts in place.
std::optional<std::map<std::string, CdMemberSum>> wholeCopySums(const LaunchRecord& record, const fs::path& cdrom,
                                                                const HeldFolder& scratch) {
    std::map<std::string, CdMemberSum> sums;
    for (const Piece& piece : piecesOf(record, false)) {
        for (const CdMemberSum& member : cdMemberSums(cdrom, piece.archive, scratch)) {
            const std::string file = piece.wanted(member.name);
            if (!file.empty() && !sums.emplace(file, member).second) return std::nullopt;
        }
    }
    for (const std::string& file : record.files) {
        if (sums.count(file) == 0) return std::nullopt;
    }
    return sums;
}

bool fileMatches(const HeldFolder& folder, const std::string& name, const CdMemberSum& sum) {
    const HostFile file = folder.openFile(name);
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) != sum.size) return false;
    uLong crc = crc32(0, nullptr, 0);
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.fd(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return crc == sum.crc;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(got));
    }
}

// Whether parent's name is a folder of exactly the files of a whole copy.
bool holdsWholeCopy(const HeldFolder& parent, const std::string& name, const LaunchRecord& record,
                    const fs::path& cdrom) {
    const std::optional<std::map<std::string, CdMemberSum>> sums = wholeCopySums(record, cdrom, parent);
    try {
        if (!sums || !parent.holdsFolder(name)) return false;
        const HeldFolder folder = parent.folder(name);
        const std::vector<std::string> names = folder.names();
        return names.size() == sums->size() && std::all_of(names.begin(), names.end(), [&](const std::string& file) {
                   const auto sum = sums->find(file);
                   return sum != sums->end() && fileMatches(folder, file, sum->second);
               });
    } catch (const DosFailure&) {
        return false;  // removed or replaced by another run while it was looked at
    }
}

// The scratch folder takes the mission's name; a whole copy already there is kept instead, and a
// stale one or anything else at the name is removed first.
void putInPlace(const HeldFolder& parent, const std::string& scratch, const std::string& name,
                const LaunchRecord& record, const fs::path& cdrom) {
    for (int placing = 0; placing < kPlacings; ++placing) {
        if (parent.renameIfFree(scratch, parent, name)) {
            parent.sync();
            return;
        }
        if (holdsWholeCopy(parent, name, record, cdrom)) {
            parent.removeTree(scratch);
            return;
        }
        parent.removeTree(name);
    }
    throw Failure("the mission's folder " + (parent.path() / name).string() + " keeps being replaced by other runs");
}

std::vector<fs::path> unpackedPatches(const fs::path& folder) {
    std::vector<fs::path> patches;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (isPatch(entry.path().filename().string())) patches.push_back(entry.path());
    }
    // A directory is listed in no fixed order; sorting gives the port its patches in the same
    // order each time.
    std::sort(patches.begin(), patches.end());
    return patches;
}

// The WADs after -file, and those of sprites or flats after -merge for a port that does not
// merge them itself (which loads those first).
void addFiles(std::vector<std::string>& command, const MissionScan& scan, const PortKind& kind) {
    for (const bool merged : {true, false}) {
        std::vector<std::string> files;
        for (const ScannedWad& wad : scan.wads) {
            if ((!kind.mergesGraphics && wad.facts.graphics) == merged) files.push_back(wad.file.string());
        }
        if (files.empty()) continue;
        command.emplace_back(merged ? "-merge" : "-file");
        command.insert(command.end(), files.begin(), files.end());
    }
}

// The saves, and for a port that keeps its own data and screenshots elsewhere, those too, in
// the mission's save folder.
void addFolders(std::vector<std::string>& command, const PortKind& kind, const fs::path& saves) {
    command.insert(command.end(), {kind.saves == SaveOption::Save ? "-save" : "-savedir", saves.string()});
    for (const std::string_view option : {kind.dataOption, kind.shotOption}) {
        if (!option.empty()) command.insert(command.end(), {std::string(option), saves.string()});
    }
}

// The rules the map was made for, unless the WAD names its own: Boom's, the Ultimate DOOM's for a
// fourth episode, else DOOM II's.
void addComplevel(std::vector<std::string>& command, const PortKind& kind, const GameRow& game, const WadFacts& all) {
    if (!kind.takesComplevel || game.native.family != PortFamily::Doom || all.complevel) return;
    const bool fourth =
        std::any_of(all.maps.begin(), all.maps.end(), [](const std::string& map) { return map.rfind("E4M", 0) == 0; });
    command.insert(command.end(), {"-complevel", all.boom ? "9" : fourth ? "3" : "2"});
}

// The lowest of the game's maps when the first slot is not among them: -warp 7, -warp 2 3.
void addWarp(std::vector<std::string>& command, const GameRow& game, const std::vector<std::string>& maps) {
    const std::string_view first = game.native.firstMap;
    const bool episodes = first.rfind('E', 0) == 0;
    std::string lowest;
    for (const std::string& map : maps) {
        if ((map[0] == 'E') != episodes) continue;
        if (map == first) return;
        if (lowest.empty() || map < lowest) lowest = map;
    }
    if (lowest.empty()) return;
    command.emplace_back("-warp");
    if (episodes) {
        command.insert(command.end(), {lowest.substr(1, 1), lowest.substr(3, 1)});
    } else {
        command.push_back(std::to_string(std::stoi(lowest.substr(3))));
    }
}

}  // namespace

std::string fileNamed(const std::vector<std::string>& files, std::string_view member) {
    const std::string upper = upperAscii(member);
    for (const std::string& file : files) {
        // The name comes back as files spells it, not as the archive does: that spelling is looked
        // up later on a disk where case matters.
        if (upperAscii(file) == upper) return file;
    }
    return {};
}

const GameRow& gameOf(const LaunchRecord& record) { return record.game != nullptr ? *record.game : gameRow(1); }

bool isPortGame(const GameRow& game) { return game.native.family != PortFamily::None; }

NativePlan planNative(const LaunchRecord& record, const RunSettings& settings,
                      const std::optional<fs::path>& dosGameFolder) {
    const GameRow& game = gameOf(record);
    const std::string name(game.shortName);
    const std::string& setting = portSetting(settings, game.native.family);
    const std::optional<Port> port = findPort(game.native.family, setting, portFolders());
    if (!port && setting.empty()) {
        throw Failure("no source port for " + name + " found (looked for " +
                      joinWith(portNames(game.native.family), ", ") +
                      " on PATH and in /usr/games): install one (apt-get install chocolate-doom)");
    }
    const bool heretic = game.native.family == PortFamily::Heretic;
    if (!port) {
        throw Failure("the port " + setting + " set in zeph-run.conf (" + (heretic ? "heretic_port" : "doom_port") +
                      ") is not there");
    }
    // A set IWAD was checked as the settings were read, and is never searched past.
    const fs::path& setIwad = iwadSetting(settings, game);
    const std::optional<fs::path> iwad = setIwad.empty() ? findIwad(game, iwadFolders(dosGameFolder)) : setIwad;
    if (!iwad && heretic) {
        throw Failure(
            "no HERETIC IWAD (heretic.wad) found, and HERETIC has no free one: put yours in "
            "~/.local/share/games/doom, or set heretic_iwad in zeph-run.conf");
    }
    if (!iwad) {
        throw Failure("no IWAD for " + name + " found: install freedoom (apt-get install freedoom), or set " +
                      std::string(game.native.iwadSetting) + " in zeph-run.conf");
    }
    return NativePlan{*port, *iwad, settings.skill, portArguments(settings, game.native.family)};
}

void unpackMission(const LaunchRecord& record, const fs::path& cdrom) {
    const HeldFolder parent = *missionParent(record, cdrom, true);
    const std::string name = missionPlace(record, cdrom).filename().string();
    removeStaleScratchIn(parent);
    const std::string scratch = scratchPathFor(name).filename().string();
    parent.removeTree(scratch);
    try {
        const HeldFolder folder = parent.folder(scratch, true);
        for (const Piece& piece : piecesOf(record, true)) unpackFromCd(cdrom, piece.archive, piece.wanted, folder);
        for (const std::string& file : record.files) {
            if (!folder.holds(file)) throw Failure("the archive " + record.archive + " holds no " + file);
        }
        putInPlace(parent, scratch, name, record, cdrom);
    } catch (...) {
        try {
            parent.removeTree(scratch);
        } catch (const DosFailure&) {
            // The first failure is the one to tell.
        }
        throw;
    }
}

bool missionIsUnpacked(const LaunchRecord& record, const fs::path& cdrom) {
    const std::optional<HeldFolder> parent = missionParent(record, cdrom, false);
    return parent && holdsWholeCopy(*parent, missionPlace(record, cdrom).filename().string(), record, cdrom);
}

MissionScan scanMission(const LaunchRecord& record, const fs::path& cdrom) {
    const fs::path folder = missionFolder(record, cdrom);
    std::vector<std::string> names = record.files;
    for (const std::string& addOn : {record.soundFile, record.musicFile}) {
        if (!addOn.empty()) names.push_back(addOn);
    }
    // Every name is a whole path below the mission's folder: none can be read as an option.
    std::vector<fs::path> files;
    for (const std::string& name : names) {
        if (!isPatch(name) && !isText(name)) files.push_back(folder / name);
    }
    return scanWads(files);
}

NativePlan planForMaps(const LaunchRecord& record, const RunSettings& settings, const NativePlan& plan,
                       const MissionScan& scan, const std::vector<fs::path>& folders) {
    const PortFamily family = gameOf(record).native.family;
    if (family != PortFamily::Doom || !scan.all.boom || plan.port.kind->playsBoomMaps) return plan;
    const bool set = !portSetting(settings, family).empty();
    if (!set) {
        if (const std::optional<Port> port = findPort(family, "", folders, true)) {
            NativePlan fitted = plan;
            fitted.port = *port;
            return fitted;
        }
    }
    throw Failure(record.archive + " holds a Boom map, which " + plan.port.name +
                  " cannot play: it needs a Boom-compatible port such as dsda-doom " +
                  (set ? "(set doom_port = dsda-doom in zeph-run.conf)"
                       : "(apt-get install dsda-doom, or set doom_port in zeph-run.conf)"));
}

std::vector<std::string> portCommand(const LaunchRecord& record, const NativePlan& plan, const fs::path& cdrom,
                                     const MissionScan& scan) {
    const GameRow& game = gameOf(record);
    const PortKind& kind = *plan.port.kind;
    std::vector<std::string> command{plan.port.program.string(), "-iwad", plan.iwad.string()};
    addFiles(command, scan, kind);
    const std::vector<fs::path> patches = unpackedPatches(missionFolder(record, cdrom));
    if (!patches.empty()) {
        command.emplace_back("-deh");
        for (const fs::path& patch : patches) command.push_back(patch.string());
    }
    if (!kind.loadsDehackedLumps && game.native.family == PortFamily::Doom && scan.all.dehacked)
        command.emplace_back("-dehlump");
    addFolders(command, kind, saveFolder(record, cdrom));
    addComplevel(command, kind, game, scan.all);
    addWarp(command, game, scan.all.maps);
    if (plan.skill != 0) command.insert(command.end(), {"-skill", std::to_string(plan.skill)});
    command.insert(command.end(), plan.arguments.begin(), plan.arguments.end());
    return command;
}

std::optional<std::string> argumentWithControl(const std::vector<std::string>& command) {
    for (const std::string& argument : command) {
        if (holdsControl(argument)) return argument;
    }
    return std::nullopt;
}

}  // namespace zeph::run
