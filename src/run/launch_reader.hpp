// zeph's launch record as zeph-run reads it: from the collection folder, with a bound, never
// through a link, every value checked.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "utility/launch_record.hpp"

namespace zeph::run {

// What the collection holds of a launch record: none, one to use, or one that cannot be used.
struct LaunchRead {
    enum class Found { Nothing, Record, Unusable };
    Found found = Found::Nothing;
    LaunchRecord record;  // when Record
    std::string why;      // when Unusable: said for the user, its bytes shown safely

    // The record, or nothing when there is none; a Failure saying why when it cannot be used.
    std::optional<LaunchRecord> usable() const;
};

LaunchRead readLaunchRecord(const std::filesystem::path& collection);
// Its id, or empty: how zeph-run tells that zeph launched something new.
std::string launchIdIn(const std::filesystem::path& collection);

}  // namespace zeph::run
