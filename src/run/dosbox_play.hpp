// Launches played in DOSBox: a new PLAYIT.BAT, and again or cleanup of the last mission, each
// once what it needs is there.
#pragma once
#include <optional>
#include <string>

#include "run/dos_world.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// The last mission's RUNME.BAT (again) or CLEANUP.BAT (cleanup) in its game folder. A Failure
// when no window can open for again, DOSBox is not set up, the folder is gone or holds no such
// file, or DOSBox fails.
void dosAgainOrCleanup(const DosWorld& world, const LaunchRecord& record, const std::string& command);
// The collection's new PLAYIT.BAT, once what the launch's record says it needs is there. A
// Failure when something is missing or DOSBox fails.
void runPlayitInDosbox(const DosWorld& world, const std::optional<LaunchRecord>& record);

}  // namespace zeph::run
