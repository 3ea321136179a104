// Puts a source archive on the CD in a form DOS's unpacker reads: linked (or copied) when it
// already is one, otherwise repacked with just the members its line names, under 8.3 names.
#pragma once
#include <filesystem>

#include "collection/archive_plan.hpp"

namespace zeph::collection {

// Written beside the target and renamed over it: the target is always whole.
void writeCdArchive(const ArchivePlan& plan, const std::filesystem::path& target);

}  // namespace zeph::collection
