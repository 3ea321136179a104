// What zeph-run does with a launch besides DOSBox: a DOOM, DOOM II or HERETIC mission in a source
// port, a solution in the user's pager.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "run/native_play.hpp"
#include "run/run_settings.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// How one run is told to play: as the settings say, or --dosbox, or --native.
enum class Forced { None, Dosbox, Native };

// What the way is chosen for: a play needs a window for a port; a cleanup does not.
enum class Purpose { Play, CleanUp };

struct WayChosen {
    PlayWay way = PlayWay::Dosbox;   // Dosbox or Native
    std::optional<NativePlan> plan;  // when native
    std::string why;                 // when native was asked for and cannot be had, or neither way can
};
// Native for a port game when asked for (play_GAME = native, --native, or its port set). Else, by
// default, native when a port's window can open and a port and an IWAD are found, DOSBox when it
// cannot; when DOSBox is not set up either, native with no plan and both reasons in why. DOSBox
// with --dosbox, play_GAME = dosbox, and for the other games.
WayChosen chooseWay(const LaunchRecord& record, const RunSettings& settings, Forced forced,
                    Purpose purpose = Purpose::Play);

struct NativeEnd {
    int status = 0;        // the port's own, or 1 when it was not started
    bool portRan = false;  // whether the port was started at all
};
// Plays the mission in its port: unpacked afresh, or as it was when again and it is still whole.
// Says in one line what it starts; the port's output goes to its log, and when the port ends
// otherwise than with 0 the log's last lines are shown. 1, said, when something it needs is
// missing.
NativeEnd playNatively(const LaunchRecord& record, const RunSettings& settings, const NativePlan& plan, bool again);
// The mission as zeph's list names it, else its archive.
std::string missionName(const LaunchRecord& record);
// Removes the mission's unpacked files and says how much it removed; its saves stay. 1, said,
// when they cannot be removed.
int cleanUpNatively(const LaunchRecord& record, const std::filesystem::path& cdrom);
// The same for every mission of every collection; 1 when something was left, each said.
int cleanUpEveryMission();

// Shows a solution's texts in $PAGER (else less), through the code page's glyphs. 1, said, when
// they cannot be read.
int showSolution(const LaunchRecord& record, const RunSettings& settings, const std::filesystem::path& collection);

}  // namespace zeph::run
