// The PLAYIT.BAT that shows a solution, hint or cheat-key file and starts the loader again.
#pragma once
#include "launch/batch_file.hpp"
#include "shell/context.hpp"
#include "utility/launch_record.hpp"

namespace zeph {

// The solution line picked, with the settings of state.
BatchLines buildSolutionScript(const State& state, const PickedLine& picked);

// An archive to unpack (its name ends in ZIP, in any case) rather than a plain file to show.
bool isPackedSolution(const std::string& archiveName);

// Raises "bad file name" (52) for a solution line whose names may not reach a command line, or
// whose unpacked names are files of the collection folder (their DEL lines would delete them).
void checkSolutionNames(const PickedLine& picked, const DosDisk& disk);

// The launch record of the chosen solution: its archive on the CD, or its plain file.
LaunchRecord solutionRecord(const State& state, const PickedLine& picked);
// Writes PLAYIT.BAT and the launch record, after the line's names have been checked.
void writeSolutionScript(Context& ctx, const PickedLine& picked);

}  // namespace zeph
