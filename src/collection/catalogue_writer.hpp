// Every catalogue of the collection from the placed lines and the extra lines given, sorted as
// the loader's first-letter search wants them, each line with its played mark as it was.
#pragma once
#include <vector>

#include "collection/archive_record.hpp"
#include "collection/build_types.hpp"
#include "utility/dos_disk.hpp"

namespace zeph::collection {

void writeCatalogues(const BuildOptions& options, const DosDisk& disk, const std::vector<ArchiveRecord>& records,
                     BuildReport& report);

}  // namespace zeph::collection
