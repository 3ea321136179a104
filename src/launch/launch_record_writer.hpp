// The launch record of a mission or a solution, from the launch request and the settings: what
// zeph-run plays without reading the batch files.
#pragma once
#include "shell/context.hpp"
#include "utility/launch_record.hpp"

namespace zeph {

LaunchRecord missionRecord(const State& s);
LaunchRecord solutionRecord(const State& s);
// Replaces the record in the collection folder; the caller writes PLAYIT.BAT after it.
void writeLaunchRecord(Context& ctx, const LaunchRecord& record);

}  // namespace zeph
