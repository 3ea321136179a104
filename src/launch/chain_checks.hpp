// The check before a chain picks anything: the settings its batch files will carry, so that no
// command line gets more than DOS can pass, whatever catalogue line is picked.
#pragma once
#include <optional>
#include <string>

#include "shell/context.hpp"
#include "utility/settings.hpp"

namespace zeph {

// A setting that the batch files of a chain cannot use, and why.
struct SettingFault {
    Setting setting;
    std::string problem;
};
// Checks the settings a chain will put into its batch files, before anything is picked:
// gameNumber 1 to 7 for a game's missions, 0 for the solutions. Besides each setting's own form,
// no program line may get more than 126 characters of arguments, whatever catalogue line is
// picked: DOS would cut a longer one and the game would start without its last files.
std::optional<SettingFault> checkChainSettings(const State& state, int gameNumber);

}  // namespace zeph
