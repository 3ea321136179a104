// A DOOM, DOOM II or HERETIC mission played in its source port, and its unpacked files removed
// again.
#pragma once
#include <filesystem>
#include <string>

#include "run/native_play.hpp"
#include "run/run_settings.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// Plays the mission in its port: unpacked afresh, or as it was when again and it is still whole.
// Says in one line what it starts; the port's output goes to its log, and when the port ends
// otherwise than with 0 the log's last lines are shown. The port's status; a Failure when
// something it needs is missing or the port cannot start.
int playNatively(const LaunchRecord& record, const RunSettings& settings, const NativePlan& plan, bool again);
// The mission as zeph's list names it, else its archive.
std::string missionName(const LaunchRecord& record);
// Removes the mission's unpacked files and says how much it removed; its saves stay. Throws when
// they cannot be removed.
void cleanUpNatively(const LaunchRecord& record, const std::filesystem::path& cdrom);
// The same for every mission of every collection; 1 when something was left, each said. Throws
// when the data folder cannot be read.
int cleanUpEveryMission();

}  // namespace zeph::run
