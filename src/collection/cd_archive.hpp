// Puts a source archive on the CD in a form DOS's unpacker reads: linked (or copied) when it
// already is one, otherwise repacked with just the members its line names, under 8.3 names.
#pragma once
#include <string>

#include "collection/archive_plan.hpp"
#include "utility/held_folder.hpp"

namespace zeph::collection {

// Written beside name in the held CD folder and renamed over it: the archive is always whole,
// and nothing is written, renamed or removed anywhere but below folder.
void writeCdArchive(const ArchivePlan& plan, const HeldFolder& folder, const std::string& name);

}  // namespace zeph::collection
