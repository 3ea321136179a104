// Which way zeph-run plays a launch: DOSBox, or a DOOM, DOOM II or HERETIC mission in a source
// port, as the settings, the options and what is found say.
#pragma once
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

}  // namespace zeph::run
