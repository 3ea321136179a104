// The files of a collection besides its catalogues and its CD: the settings and the script a new
// collection needs, the help file, and the builder's own log and cache.
#pragma once
#include <filesystem>
#include <string>

#include "collection/build_types.hpp"
#include "utility/dos_disk.hpp"

namespace zeph::collection {

inline constexpr const char* kCacheFile = "zeph-make-collection.cache";
inline constexpr const char* kLogFile = "zeph-make-collection.log";
// Held by a run for as long as it lasts, with its process id in it: one builder at a time.
inline constexpr const char* kRunLockFile = "zeph-make-collection.lock";

// A file the builder wrote itself, whole; empty when there is none.
std::string readFile(const std::filesystem::path& path);
// DRIVES.DAT, ZEPH.BAT, zeph-run.conf and ZEPH.HLP where they are missing; ZEPH.HLP also where
// it is one an earlier builder wrote.
void writeExtras(const DosDisk& disk, const BuildOptions& options);
// The log of what was left out and what a player should know, rewritten when it changed.
void writeLog(const std::filesystem::path& collection, const DosDisk& disk, const BuildReport& report);
// Makes the collection folder when it is missing; a BuildFailure when it cannot be written.
void requireWritable(const std::filesystem::path& collection);

}  // namespace zeph::collection
