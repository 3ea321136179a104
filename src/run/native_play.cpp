/*
 * Plans, unpacks and words the command for a mission in a source port, without starting the port.
 * planNative pairs a port with an IWAD or says what is missing, unpackMission fills the mission's
 * folder from the CD, and portCommand names what lies there. The folder must be filled before
 * portCommand runs, because patches are found by listing it and not from the record. Both the
 * files and the saves are placed by the record's archive path, so the same archive leads back to
 * the same two folders.
 */
#include "run/native_play.hpp"

#include <algorithm>
#include <cstdlib>

#include "run/cd_members.hpp"
#include "run/iwad_search.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

bool isPatch(std::string_view name) {
    const std::string upper = upperAscii(name);
    return endsWith(upper, ".DEH") || endsWith(upper, ".BEX");
}
bool isText(std::string_view name) {
    const std::string upper = upperAscii(name);
    return endsWith(upper, ".TXT") || endsWith(upper, ".DIZ");
}

// DOOM2\WADS-A-C\CANYON.ZIP as folders below base; each part was checked as a plain DOS name.
fs::path below(const fs::path& base, const std::string& dosPath) {
    // The archive's own name becomes the last folder: below missions, this example gives
    // missions/DOOM2/WADS-A-C/CANYON.ZIP with the unpacked files inside.
    fs::path path = base;
    for (const std::string& part : splitOn(dosPath, '\\')) path /= part;
    return path;
}

// The file a member becomes in the mission's folder: a name the line gives, or the archive's own
// patch; empty for the rest.
std::string missionMember(const LaunchRecord& record, std::string_view member) {
    // With CANYON.WAD on the line, a member canyon.wad becomes CANYON.WAD, a canyon.deh the line
    // does not mention becomes CANYON.DEH, and an unmentioned canyon.txt gives an empty name.
    std::string named = fileNamed(record.files, member);
    if (!named.empty() || !isPatch(member)) return named;
    return upperAscii(member);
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

fs::path zephDataFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return fs::path(data) / "zeph";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : "") / ".local/share/zeph";
}

fs::path missionFolder(const LaunchRecord& record) { return below(zephDataFolder() / "missions", record.archive); }
fs::path saveFolder(const LaunchRecord& record) { return below(zephDataFolder() / "saves", record.archive); }

const GameRow& gameOf(const LaunchRecord& record) {
    const GameRow* row = gameRowNamed(record.game);
    return row != nullptr ? *row : gameRow(1);
}

bool isPortGame(const GameRow& game) { return game.native.family != PortFamily::None; }

std::optional<NativePlan> planNative(const LaunchRecord& record, const RunSettings& settings,
                                     const std::optional<fs::path>& dosGameFolder, std::string& why) {
    const GameRow& game = gameOf(record);
    const bool heretic = game.native.family == PortFamily::Heretic;
    const std::string& setting = portSetting(settings, game.native.family);
    const std::optional<Port> port = findPort(game.native.family, setting, portFolders());
    if (!port) {
        why = setting.empty() ? "no source port for " + record.game + " found (looked for " +
                joinWith(portNames(game.native.family), ", ") +
                " on PATH and in /usr/games): install one (apt-get install chocolate-doom)"
                              : "the port " + setting + " set in zeph-run.conf (" +
                (heretic ? "heretic_port" : "doom_port") + ") is not there";
        return std::nullopt;
    }
    // The port was settled first, so when both are missing the user hears of the port and not of
    // the IWAD.
    const std::optional<fs::path> iwad = findIwad(game, iwadFolders(dosGameFolder));
    if (!iwad) {
        why = heretic
            ? "no HERETIC IWAD (heretic.wad) found, and HERETIC has no free one: put yours in "
              "~/.local/share/games/doom or set DOOMWADDIR"
            : "no IWAD for " + record.game + " found: install freedoom (apt-get install freedoom) or set DOOMWADDIR";
        return std::nullopt;
    }
    return NativePlan{*port, *iwad};
}

void unpackMission(const LaunchRecord& record, const fs::path& cdrom) {
    const fs::path target = missionFolder(record);
    fs::create_directories(target.parent_path());
    removeStaleScratchIn(target.parent_path());
    // All unpacking goes into a scratch folder, and only a complete one takes the mission's name:
    // an archive that fails leaves an earlier unpacking of the mission in place.
    const fs::path scratch = scratchPathFor(target);
    std::error_code error;
    fs::remove_all(scratch, error);
    fs::create_directory(scratch);
    try {
        unpackFromCd(
            cdrom, record.archive, [&](std::string_view m) { return missionMember(record, m); }, scratch);
        for (const auto& addOn :
             {std::pair{record.soundArchive, record.soundFile}, std::pair{record.musicArchive, record.musicFile}}) {
            if (addOn.first.empty()) continue;
            // Just the one file the record names is wanted from an add-on's archive; other members
            // get an empty name.
            unpackFromCd(
                cdrom, addOn.first, [&](std::string_view m) { return fileNamed({addOn.second}, m); }, scratch);
        }
        for (const std::string& file : record.files) {
            // The callbacks above say which members are wanted, not that the archive had them, so
            // each file of the line is looked for before the folder is accepted.
            if (!fs::exists(scratch / file, error))
                throw CdProblem("the archive " + record.archive + " holds no " + file);
        }
        // A rename does not replace a folder that holds files, so the old one goes first, and only
        // now that the new one has passed its checks.
        fs::remove_all(target, error);
        fs::rename(scratch, target);
    } catch (...) {
        fs::remove_all(scratch, error);
        throw;
    }
}

std::vector<std::string> portCommand(const LaunchRecord& record, const NativePlan& plan) {
    const fs::path folder = missionFolder(record);
    std::vector<std::string> command{plan.port.program.string(), "-iwad", plan.iwad.string()};
    std::vector<std::string> files;
    std::vector<std::string> names = record.files;
    for (const std::string& addOn : {record.soundFile, record.musicFile}) {
        if (!addOn.empty()) names.push_back(addOn);
    }
    // Every name is a whole path below the mission's folder: none can be read as an option.
    for (const std::string& name : names) {
        // Patches are left to -deh below, and texts go to no option. CANYON.WAD, CANYON.TXT and
        // CANYON.DEH with a sound add-on NOISE.WAD give -file with CANYON.WAD and NOISE.WAD; the
        // add-ons come last, where their lumps override the mission's.
        if (!isPatch(name) && !isText(name)) files.push_back((folder / name).string());
    }
    if (!files.empty()) {
        command.emplace_back("-file");
        command.insert(command.end(), files.begin(), files.end());
    }
    const std::vector<fs::path> patches = unpackedPatches(folder);
    if (!patches.empty()) {
        command.emplace_back("-deh");
        for (const fs::path& patch : patches) command.push_back(patch.string());
    }
    // Ports differ in the name of this option, so the plan's port carries which one to use; the
    // folder is the same for both.
    command.emplace_back(plan.port.saves == SaveOption::Save ? "-save" : "-savedir");
    command.push_back(saveFolder(record).string());
    return command;
}

}  // namespace zeph::run
