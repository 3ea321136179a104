// A solution shown without DOSBox: its texts through the code page's glyphs, in the user's pager.
#pragma once
#include <filesystem>

#include "run/run_settings.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// Shows a solution's texts in $PAGER (else less), through the code page's glyphs. Throws when
// they cannot be read.
void showSolution(const LaunchRecord& record, const RunSettings& settings, const std::filesystem::path& collection);

}  // namespace zeph::run
