// Builds or updates a collection: every catalogue zeph reads, the CD tree under cd/, and the
// files a collection needs, from folders of level archives.
#pragma once
#include <functional>
#include <string>

#include "collection/build_types.hpp"

namespace zeph::collection {

// Called after each archive: done, total, the archive's name.
using ProgressHook = std::function<void(std::size_t, std::size_t, const std::string&)>;

BuildReport buildCollection(const BuildOptions& options, const ProgressHook& progress);

}  // namespace zeph::collection
