#include "run/mission_folders.hpp"

#include <nettle/sha2.h>

#include <array>
#include <cstdlib>

#include "run/cd_members.hpp"
#include "run/dos_world.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_error.hpp"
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
        throw NoDataFolder(std::string("neither ") + variable + " nor HOME names an absolute folder for zeph-run's " +
                           what + ": set HOME or " + variable);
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

// A folder as an unpack leaves it: plain files, no folder and no link.
bool holdsOnlyFiles(const HeldFolder& folder) {
    for (const std::string& name : folder.names()) {
        if (!folder.holdsFile(name)) return false;
    }
    return true;
}

void removeUnpackedAt(const HeldFolder& missions, const fs::path& place) {
    const std::optional<HeldFolder> parent = missions.folderIfThere(place.parent_path());
    const std::string name = place.filename().string();
    if (!parent || !parent->holds(name)) return;
    if (parent->holdsFolder(name) && !holdsOnlyFiles(parent->folder(name))) {
        throw CdProblem((parent->path() / name).string() + " holds more than an unpacked mission: it is left as it is");
    }
    parent->removeTree(name);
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

void removeUnpacked(const LaunchRecord& record, const fs::path& cdrom) {
    const std::optional<HeldFolder> data = dataFolderIfThere();
    const std::optional<HeldFolder> missions = data ? data->folderIfThere("missions") : std::nullopt;
    if (!missions) return;
    removeUnpackedAt(*missions, missionPlace(record, cdrom));
    removeUnpackedAt(*missions, placeOf(record.archive));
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
