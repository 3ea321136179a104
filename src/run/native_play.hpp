// DOOM, DOOM II and HERETIC missions played in a source port: the line's files unpacked from the
// CD into a folder of the mission's own under zeph's data folder, its saves in another, the port
// given the IWAD, the WADs, the patch and the add-ons. The DOS games' folders are never touched.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "run/mission_folders.hpp"
#include "run/port_search.hpp"
#include "run/run_settings.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// The row of the record's game (which its reading checked is in the table).
const GameRow& gameOf(const LaunchRecord& record);
bool isPortGame(const GameRow& game);
// The one of files an archive's member is, whatever the case of either; empty for none.
std::string fileNamed(const std::vector<std::string>& files, std::string_view member);

struct NativePlan {
    Port port;
    std::filesystem::path iwad;
};
// The port and the IWAD for the mission, or nothing with why said for the user. dosGameFolder is
// the DOS copy's folder on the host, whose IWAD counts too.
std::optional<NativePlan> planNative(const LaunchRecord& record, const RunSettings& settings,
                                     const std::optional<std::filesystem::path>& dosGameFolder, std::string& why);

// Unpacks the mission (its files, its patch, its add-ons) whole into a scratch folder of this
// run's own and puts it in place of what was there; a whole copy that another run put there
// meanwhile is used instead. A failure leaves nothing unpacked. Throws CdProblem.
void unpackMission(const LaunchRecord& record, const std::filesystem::path& cdrom);
// Whether the mission's folder holds what an unpack gives, file by file, by the sizes and CRCs
// the CD's archives give their members. Throws CdProblem when the CD does not hold them.
bool missionIsUnpacked(const LaunchRecord& record, const std::filesystem::path& cdrom);
// The port's command line for the unpacked mission.
std::vector<std::string> portCommand(const LaunchRecord& record, const NativePlan& plan,
                                     const std::filesystem::path& cdrom);
// The first argument of a command that holds a control character, which the port would print
// raw; nothing when none does.
std::optional<std::string> argumentWithControl(const std::vector<std::string>& command);

}  // namespace zeph::run
