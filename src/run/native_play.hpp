// DOOM, DOOM II and HERETIC missions played in a source port: the line's files unpacked from the
// CD into a folder of the mission's own under zeph's data folder, its saves in another, the port
// given the IWAD, the WADs, the patch and the add-ons. The DOS games' folders are never touched.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/failure.hpp"
#include "run/mission_folders.hpp"
#include "run/port_search.hpp"
#include "run/run_settings.hpp"
#include "utility/launch_record.hpp"
#include "utility/wad_maps.hpp"

namespace zeph::run {

// The row of the record's game (the first for a solution's, which has none).
const GameRow& gameOf(const LaunchRecord& record);
bool isPortGame(const GameRow& game);
// The one of files an archive's member is, whatever the case of either; empty for none.
std::string fileNamed(const std::vector<std::string>& files, std::string_view member);

struct NativePlan {
    Port port;
    std::filesystem::path iwad;
    int skill = 0;                         // 1 to 5; 0 leaves the port's own
    std::vector<std::string> arguments{};  // the user's own, after the mission's files
};

// The port and the IWAD for the mission; a Failure saying which is not found. dosGameFolder is
// the DOS copy's folder on the host, whose IWAD counts too.
NativePlan planNative(const LaunchRecord& record, const RunSettings& settings,
                      const std::optional<std::filesystem::path>& dosGameFolder);

// Unpacks the mission (its files, its patch, its add-ons) whole into a scratch folder of this
// run's own and puts it in place of what was there; a whole copy that another run put there
// meanwhile is used instead. A failure leaves nothing unpacked. Throws Failure.
void unpackMission(const LaunchRecord& record, const std::filesystem::path& cdrom);
// Whether the mission's folder holds what an unpack gives, file by file, by the sizes and CRCs
// the CD's archives give their members. Throws Failure when the CD does not hold them.
bool missionIsUnpacked(const LaunchRecord& record, const std::filesystem::path& cdrom);
// The files the port is given from the unpacked mission, read for what they hold.
MissionScan scanMission(const LaunchRecord& record, const std::filesystem::path& cdrom);
// The plan for what the mission holds: a Boom map takes the first port found that plays one when
// none is set. Throws Failure when the port set, or the only one found, cannot.
NativePlan planForMaps(const LaunchRecord& record, const RunSettings& settings, const NativePlan& plan,
                       const MissionScan& scan, const std::vector<std::filesystem::path>& folders = portFolders());
// The port's command line for the unpacked mission, as its kind needs it.
std::vector<std::string> portCommand(const LaunchRecord& record, const NativePlan& plan,
                                     const std::filesystem::path& cdrom, const MissionScan& scan);
// The first argument of a command that holds a control character, which the port would print
// raw; nothing when none does.
std::optional<std::string> argumentWithControl(const std::vector<std::string>& command);

}  // namespace zeph::run
