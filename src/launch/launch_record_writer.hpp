// The launch record of a mission, from the launch request and the settings, and how a record is
// written: what zeph-run plays without reading the batch files. A solution's is its script's.
#pragma once
#include "shell/context.hpp"
#include "utility/launch_record.hpp"

namespace zeph {

// The settings and colours come from state.
LaunchRecord missionRecord(const State& state, const LaunchRequest& request);
// The line's names 1 to most that are not empty, in order.
void lineFiles(const PickedLine& line, std::size_t most, std::vector<std::string>& files);
// The unpacker and the CD root that the batch files name, from the settings.
void unpackingTools(const State& s, LaunchRecord& record);
// Replaces the record in the collection folder; the caller writes PLAYIT.BAT after it.
void writeLaunchRecord(Context& ctx, const LaunchRecord& record);

}  // namespace zeph
