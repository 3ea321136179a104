#include "run/mission_folders.hpp"

#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "run/cd_members.hpp"
#include "run/dos_world.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// Deep enough for missions/KEY/GAME/FOLDER/NAME.EXT and a port's folders in a save folder.
constexpr int kSweepDepth = 8;

// DOOM2\WADS-A-C\CANYON.ZIP as folders; each part was checked as a plain DOS name.
fs::path placeOf(const std::string& dosPath) {
    fs::path place;
    for (const std::string& part : splitOn(dosPath, '\\')) place /= part;
    return place;
}

// $VARIABLE/zeph when it is absolute, else $HOME/belowHome/zeph; a relative folder would land
// wherever zeph-run was started.
fs::path xdgFolder(const char* variable, const char* belowHome, const char* what) {
    const char* set = std::getenv(variable);
    if (set != nullptr && *set == '/') return fs::path(set) / "zeph";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home != '/') {
        throw Failure(std::string("neither ") + variable + " nor HOME names an absolute folder for zeph-run's " + what +
                      ": set HOME or " + variable);
    }
    return fs::path(home) / belowHome / "zeph";
}

std::optional<HeldFolder> folderIfThere(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    return HeldFolder::open(folder);
}

std::optional<HeldFolder> dataFolderIfThere() { return folderIfThere(zephDataFolder()); }

HeldFolder dataBelow(const std::string& name) { return HeldFolder::make(zephDataFolder()).folder(name, true); }

// The unpacked mission at name: a folder of plain files, removed file by file so that what is
// counted is what went, then the folder once empty; a link or a file there is removed itself
// (never what a link points to). A folder holding more is left whole.
void removeMissionIn(const HeldFolder& parent, const std::string& name, Removal& removal) {
    if (!parent.holdsFolder(name)) {
        parent.remove(name);
        return;
    }
    const HeldFolder mission = parent.folder(name);
    std::vector<std::pair<std::string, std::uintmax_t>> files;
    for (const std::string& file : mission.names()) {
        const std::optional<std::uintmax_t> size = mission.sizeOf(file);
        if (size) {
            files.emplace_back(file, *size);
        } else if (mission.holds(file)) {
            throw Failure((parent.path() / name).string() +
                          " holds more than an unpacked mission: it is left as it is");
        }
    }
    for (const auto& [file, size] : files) {
        mission.remove(file);
        ++removal.files;
        removal.bytes += size;
    }
    if (parent.removeIfEmpty(name)) ++removal.missions;
}

void removeUnpackedAt(const HeldFolder& missions, const fs::path& place, Removal& removal) {
    const std::optional<HeldFolder> parent = missions.folderIfThere(place.parent_path());
    if (parent) removeMissionIn(*parent, place.filename().string(), removal);
}

bool isCdromKey(const std::string& name) {
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A mission's folder has its archive's name (CANYON.ZIP); the CD folders above it have no
// extension.
bool isArchiveName(const std::string& name) {
    const std::size_t dot = name.find('.');
    return dot != std::string::npos && dot + 1 < name.size();
}

std::vector<std::string> sortedNames(const HeldFolder& folder) {
    std::vector<std::string> names = folder.names();
    std::sort(names.begin(), names.end());
    return names;
}

// The missions below folder, depth levels below missions/: a collection's key at the top, or a
// game's CD folder as zeph-run once kept its missions; CD folders and missions below.
void removeMissionsBelow(const HeldFolder& folder, int depth, Removal& removal) {
    const bool top = depth == 0;
    for (const std::string& name : sortedNames(folder)) {
        // Another run's scratch, and whatever else an unpack never names, is left alone.
        if (!isPlainDosName(name) && !(top && isCdromKey(name))) continue;
        try {
            if (folder.holdsLink(name)) {
                throw Failure((folder.path() / name).string() +
                              " is a link, which zeph-run never makes: it is left as it is");
            }
            if (!folder.holdsFolder(name)) continue;
            if (isArchiveName(name)) {
                if (!top) removeMissionIn(folder, name, removal);
            } else if (depth < kSweepDepth) {
                removeMissionsBelow(folder.folder(name), depth + 1, removal);
            }
        } catch (const std::runtime_error& problem) {
            say(problem.what());
            ++removal.left;
        }
    }
}

// "4.2 MB": tenths of the largest unit that leaves fewer than a thousand, rounded half up.
std::string bytesText(std::uintmax_t bytes) {
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    constexpr std::array<const char*, 6> kUnits = {"kB", "MB", "GB", "TB", "PB", "EB"};
    std::uintmax_t tenth = 100;
    std::size_t unit = 0;
    const auto tenths = [&] { return bytes / tenth + (bytes % tenth >= tenth / 2 ? 1 : 0); };
    while (unit + 1 < kUnits.size() && tenths() >= 10000) {
        tenth *= 1000;
        ++unit;
    }
    const std::uintmax_t shown = tenths();
    return std::to_string(shown / 10) + "." + std::to_string(shown % 10) + " " + kUnits[unit];
}

// The saves under the CD path alone, when there are any and the new folder has none.
void moveOldSaves(const HeldFolder& saves, const fs::path& oldPlace, const HeldFolder& parent,
                  const std::string& name) {
    try {
        const std::optional<HeldFolder> old = saves.folderIfThere(oldPlace);
        if (!old || old->names().empty()) return;
        if (parent.holds(name) && !parent.removeIfEmpty(name)) return;
        const std::optional<HeldFolder> oldParent = saves.folderIfThere(oldPlace.parent_path());
        if (oldParent) oldParent->renameIfFree(name, parent, name);
    } catch (const DosFailure& failure) {
        say(std::string(failure.what()) + ": the saves in " + (saves.path() / oldPlace).string() + " stay there");
    }
}

}  // namespace

fs::path zephDataFolder() { return xdgFolder("XDG_DATA_HOME", ".local/share", "data"); }

fs::path zephStateFolder() { return xdgFolder("XDG_STATE_HOME", ".local/state", "port log"); }

std::string cdromKey(const fs::path& cdrom) {
    std::error_code error;
    fs::path path = fs::canonical(cdrom, error);
    if (error) path = fs::absolute(cdrom, error).lexically_normal();
    const std::string text = path.string();
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, text.size(), reinterpret_cast<const std::uint8_t*>(text.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    constexpr char kHex[] = "0123456789abcdef";
    std::string key;
    for (std::size_t i = 0; i < 8; ++i) key.append({kHex[digest[i] >> 4], kHex[digest[i] & 15]});
    return key;
}

fs::path missionPlace(const LaunchRecord& record, const fs::path& cdrom) {
    return fs::path(cdromKey(cdrom)) / placeOf(record.archive);
}
fs::path missionFolder(const LaunchRecord& record, const fs::path& cdrom) {
    return zephDataFolder() / "missions" / missionPlace(record, cdrom);
}
fs::path saveFolder(const LaunchRecord& record, const fs::path& cdrom) {
    return zephDataFolder() / "saves" / missionPlace(record, cdrom);
}

std::optional<HeldFolder> missionParent(const LaunchRecord& record, const fs::path& cdrom, bool create) {
    const fs::path place = missionPlace(record, cdrom).parent_path();
    if (create) return dataBelow("missions").folder(place, true);
    const std::optional<HeldFolder> data = dataFolderIfThere();
    const std::optional<HeldFolder> missions = data ? data->folderIfThere("missions") : std::nullopt;
    return missions ? missions->folderIfThere(place) : std::nullopt;
}

void makeSaveFolder(const LaunchRecord& record, const fs::path& cdrom) {
    const HeldFolder saves = dataBelow("saves");
    const fs::path place = missionPlace(record, cdrom);
    const HeldFolder parent = saves.folder(place.parent_path(), true);
    const std::string name = place.filename().string();
    moveOldSaves(saves, placeOf(record.archive), parent, name);
    parent.folder(name, true);
}

std::string amountText(const Removal& removal) {
    return std::to_string(removal.files) + (removal.files == 1 ? " file (" : " files (") + bytesText(removal.bytes) +
        ")";
}

Removal removeUnpacked(const LaunchRecord& record, const fs::path& cdrom) {
    Removal removal;
    const std::optional<HeldFolder> data = dataFolderIfThere();
    const std::optional<HeldFolder> missions = data ? data->folderIfThere("missions") : std::nullopt;
    if (!missions) return removal;
    removeUnpackedAt(*missions, missionPlace(record, cdrom), removal);
    removeUnpackedAt(*missions, placeOf(record.archive), removal);
    return removal;
}

Removal removeEveryUnpacked() {
    Removal removal;
    const std::optional<HeldFolder> data = dataFolderIfThere();
    const std::optional<HeldFolder> missions = data ? data->folderIfThere("missions") : std::nullopt;
    if (missions) removeMissionsBelow(*missions, 0, removal);
    return removal;
}

void sweepDataFolder() {
    try {
        if (const std::optional<HeldFolder> state = folderIfThere(zephStateFolder())) removeStaleScratchIn(*state);
        const std::optional<HeldFolder> data = dataFolderIfThere();
        if (!data) return;
        removeStaleScratchIn(*data);
        for (const char* below : {"missions", "saves"}) {
            if (const std::optional<HeldFolder> folder = data->folderIfThere(below))
                removeStaleScratchBelow(*folder, kSweepDepth);
        }
    } catch (const std::exception&) {
        // What cannot be swept now is swept by a later run; the run itself goes on.
    }
}

}  // namespace zeph::run
