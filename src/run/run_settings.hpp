// zeph-run.conf: where C: and D: are, the DOSBox program, windowed or headless, DOS's path and
// the collection's drive letter, the ports and the IWADs. Its values reach DOSBox's
// configuration or a port's command line, so each is checked.
#pragma once
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "run/failure.hpp"
#include "utility/collection_layout.hpp"

namespace zeph::run {

// How a game's missions are played: in DOSBox, in a source port, or natively when a port and
// an IWAD are found.
enum class PlayWay { Auto, Dosbox, Native };

struct RunSettings {
    std::filesystem::path cDrive;  // empty when no DOS games are set up
    std::filesystem::path cdrom;   // a folder, or an ISO image
    std::string dosbox = "dosbox";
    bool headless = false;
    std::string dosPath;  // DOS folders separated by semicolons
    char collectionDrive = 'E';
    std::array<PlayWay, kGames + 1> play{};  // by game number, from its row's play setting
    std::string doomPort, hereticPort;       // a program's name or path; empty: searched for
    // By game number, from its row's IWAD setting: a whole IWAD, checked; empty: searched for.
    std::array<std::filesystem::path, kGames + 1> iwads{};
    int skill = 0;                                                     // 1 to 5; 0 leaves each port its own
    std::vector<std::string> doomPortArguments, hereticPortArguments;  // given after the mission's files
};

// The way set for a game; DOSBox for the games no port plays.
PlayWay playWayOf(const RunSettings& settings, const GameRow& game);
// The port set for a family of games, or empty.
const std::string& portSetting(const RunSettings& settings, PortFamily family);
// The IWAD set for a game, or empty.
const std::filesystem::path& iwadSetting(const RunSettings& settings, const GameRow& game);
// The user's own arguments for a family's port.
const std::vector<std::string>& portArguments(const RunSettings& settings, PortFamily family);

// Reads and checks the settings; relative folders are the collection's, ~ is home. A value that
// is wrong throws Failure naming the file, the setting and what to do.
RunSettings readRunSettings(const std::filesystem::path& config, const std::filesystem::path& collection);
// Whether DISPLAY or WAYLAND_DISPLAY names a session a window can open in.
bool hasGraphicalSession();
// What DOSBox needs besides the CD-ROM: the DOS games' folder and the program. Throws
// Failure saying what to set.
void requireDosbox(const RunSettings& settings, const std::filesystem::path& config);
// Whether c_drive and the DOSBox program are there, without a word.
bool hasDosbox(const RunSettings& settings);
// What DOSBox lacks and what to set for it, said for the user; empty when it is set up.
std::string dosboxLack(const RunSettings& settings);

// What a host path (c_drive, cdrom, the collection, the DOSBox program) may not hold: it is
// written into DOSBox's configuration between double quotes, one line each.
bool isUsableHostPath(const std::string& path);

}  // namespace zeph::run
