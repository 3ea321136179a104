// Builds or updates a collection: every catalogue zeph reads, the CD tree under cd/, and the
// files a collection needs, from folders of level archives.
#pragma once
#include <functional>
#include <string>

#include "collection/build_types.hpp"

namespace zeph::collection {

// Called after each archive: done, total, the archive's name.
using ProgressHook = std::function<void(std::size_t, std::size_t, const std::string&)>;

// Called once, with the line that says which process is building the collection, when the run
// waits for it.
using WaitHook = std::function<void(const std::string&)>;

// One build of a collection at a time: a second waits for the first, or with options.wait false
// stops at once with a BuildFailure that names it.
BuildReport buildCollection(const BuildOptions& options, const ProgressHook& progress, const WaitHook& waiting = {});

}  // namespace zeph::collection
