// .zeph-run-last in the collection: the DOS game folder of the last mission, so that "again" and
// "cleanup" find its RUNME.BAT and CLEANUP.BAT after a later exit or solution replaced PLAYIT.BAT.
// It is data: read with a bound, checked as a DOS folder, never run.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace zeph::run {

inline constexpr const char* kLastLaunchFile = ".zeph-run-last";

// Written whole beside the old one and renamed over it, never through a link at its name.
void rememberLaunch(const std::filesystem::path& collection, const std::string& gameFolder);
// The folder, or nothing when there is no record; a record that is no DOS folder is refused
// with the reason in why.
std::optional<std::string> lastLaunch(const std::filesystem::path& collection, std::string& why);
void forgetLaunch(const std::filesystem::path& collection);

}  // namespace zeph::run
