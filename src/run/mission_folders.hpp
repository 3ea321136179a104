// Where zeph-run keeps its own: the data folder, and in it each mission's unpacked files and its
// saves, keyed by the CD-ROM they come from and the archive's CD path. Every folder below the
// data folder is reached by descriptor, never through a link, and only what zeph-run unpacked is
// removed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "run/failure.hpp"
#include "utility/held_folder.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// $XDG_DATA_HOME/zeph when that is absolute, else $HOME/.local/share/zeph. Throws Failure
// when HOME is not absolute either: a relative folder would land wherever zeph-run was started.
std::filesystem::path zephDataFolder();
// $XDG_STATE_HOME/zeph when that is absolute, else $HOME/.local/state/zeph, for the port's log.
// Throws Failure when HOME is not absolute either.
std::filesystem::path zephStateFolder();

// The CD-ROM's short key: sixteen hex digits of the SHA-256 of its canonical path (its folder or
// its image), so that two collections' CANYON.ZIP are two missions.
std::string cdromKey(const std::filesystem::path& cdrom);
// KEY/DOOM2/WADS-A-C/CANYON.ZIP: the mission's place below missions/ and saves/.
std::filesystem::path missionPlace(const LaunchRecord& record, const std::filesystem::path& cdrom);
std::filesystem::path missionFolder(const LaunchRecord& record, const std::filesystem::path& cdrom);
std::filesystem::path saveFolder(const LaunchRecord& record, const std::filesystem::path& cdrom);

// The folder that holds the mission's own (missions/KEY/DOOM2/WADS-A-C), made when create is
// set; nothing when it is missing and not to be made.
std::optional<HeldFolder> missionParent(const LaunchRecord& record, const std::filesystem::path& cdrom, bool create);

// Makes the mission's save folder. Saves kept under the CD path alone, as zeph-run once did, move
// there when it has none; when it has some, both stay.
void makeSaveFolder(const LaunchRecord& record, const std::filesystem::path& cdrom);

// What a cleanup removed, and what it left.
struct Removal {
    std::uintmax_t files = 0;     // plain files of unpacked missions
    std::uintmax_t bytes = 0;     // their sizes
    std::uintmax_t missions = 0;  // the missions' folders
    std::uintmax_t left = 0;      // what held more than an unpack leaves, each said
};
// The files and their bytes for the user: "3 files (4.2 MB)", in units of 1000 as du --si has
// them.
std::string amountText(const Removal& removal);

// Removes the mission's unpacked folder, and the one kept under the CD path alone: only a folder
// of plain files, as an unpack leaves it. Throws Failure or DosFailure, said for the user.
Removal removeUnpacked(const LaunchRecord& record, const std::filesystem::path& cdrom);
// Removes every collection's unpacked missions, and those kept under the CD path alone, by the
// same rule; folders on the way are CD folders (no extension), entered by descriptor only. What
// another run is unpacking, a link on the way and a folder holding more than an unpack are left,
// the last two said. The saves are never touched. Throws for a data folder it cannot enter.
Removal removeEveryUnpacked();

// Removes the scratch files and folders that writers which are gone left in the data folder, in
// missions/ and in saves/, and in the state folder. Quiet: nothing it meets stops a run.
void sweepDataFolder();

}  // namespace zeph::run
