// zeph's launch record as zeph-run reads it: from the collection folder, with a bound, never
// through a link, every value checked.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "utility/launch_record.hpp"

namespace zeph::run {

// The record; nothing when there is none, or with why set when it cannot be used.
std::optional<LaunchRecord> readLaunchRecord(const std::filesystem::path& collection, std::string& why);
// Its id, or empty: how zeph-run tells that zeph launched something new.
std::string launchIdIn(const std::filesystem::path& collection);

}  // namespace zeph::run
