// The batch files that the program leaves for the command interpreter.
#pragma once
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

using BatchLines = std::vector<std::string>;

struct LaunchScripts {
    BatchLines playit, runme, cleanup;
    // The game's arguments, when they are too long for its command line; empty otherwise.
    std::string responseFile;
};

// DOS passes a program at most this many characters after its name (DOSBox drops the rest).
inline constexpr std::size_t kMostArguments = 126;
// Where the game reads its arguments from when they would not fit (DOOM, DOOM2 and HERETIC
// take "GAME @FILE"); copied into the game directory with the other two scripts.
inline constexpr const char* kResponseFile = "ZEPHARGS.RSP";

// The three files of a mission launch, from the launch request and the settings.
LaunchScripts buildLaunchScripts(const State& state);

// How many characters of a batch line reach the program it runs: all after the program's name,
// but for the " |MORE" that the command interpreter takes.
std::size_t commandTailLength(std::string_view line);

// A setting that the batch files of a chain cannot use, and why.
struct SettingFault {
    int index = 0;
    std::string problem;
};
// Checks the settings a chain will put into its batch files, before anything is picked:
// gameNumber 1 to 7 for a game's missions, 0 for the solutions. Besides each setting's own form,
// no program line may get more than 126 characters of arguments, whatever catalogue line is
// picked.
std::optional<SettingFault> checkChainSettings(const State& state, int gameNumber);

// Throws "bad file name" (52) when a name that came from a catalogue is not a plain DOS name or
// an add-on folder is not made of them: such a name must never reach a command line.
void checkCatalogueNames(const State& state, int extractNames);

// Raises "permission denied" (70) when one of the files is read-only: it is left as it is.
void requireWritable(const DosDisk& disk, std::initializer_list<std::string_view> names);

// Writes a batch file whole or not at all: one command a line, CR LF.
void writeBatchFile(Context& ctx, const std::string& name, const BatchLines& lines);

// Writes PLAYIT.BAT, RUNME.BAT and CLEANUP.BAT, shows the closing text and ends the program.
[[noreturn]] void writeLaunchScripts(Context& ctx);
// The one-line PLAYIT.BAT of the exit entry.
void writeExitScript(Context& ctx);

}  // namespace zeph
