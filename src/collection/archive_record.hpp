// What a build makes of one source archive, filled in stage by stage: the survey reads it, or
// finds it in the cache; a copy of an earlier one gives no line of its own; the naming gives each
// of its lines an 8.3 name in its CD folder; the CD's writing drops the lines of a plan it could
// not write. The cache and the catalogues are written from the records. What a stage learns of an
// archive goes into its record, for the stages after it.
#pragma once
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collection/archive_plan.hpp"
#include "collection/build_cache.hpp"
#include "collection/source_scan.hpp"

namespace zeph::collection {

using FolderNames = std::map<std::string, std::string>;  // CD folder -> 8.3 name

// One line of one catalogue, with the file it names on the CD (or in the collection).
struct Placed {
    std::size_t plan = 0;  // which of its record's plans
    CatalogueEntry entry;
    std::string dosName;
    std::string cdPath;   // the key of its mark: DOOM/WADS-A-C/NAME.ZIP, or NAME.TXT in the collection
    std::string target;   // host path, kept as text: a re-run builds thousands of them
    std::string failure;  // why its file could not be written onto the CD, when it could not
};

struct ArchiveRecord {
    Source source;
    SourceStamp stamp;
    Analysis analysis;                  // read from its bytes, or the cache's when unchanged
    bool unchanged = false;             // the cache knew it with this stamp
    std::optional<std::size_t> copyOf;  // the index of an earlier record of the same bytes: its lines stand for both
    FolderNames remembered;             // the names the cache had for it, whatever became of it since
    std::vector<Placed> placed;         // its lines, each with its name

    // Its plans make lines: it has some, and is no copy of another.
    bool givesLines() const { return !copyOf && !analysis.plans.empty(); }
    const ArchivePlan& planOf(const Placed& line) const { return analysis.plans.at(line.plan); }
};

}  // namespace zeph::collection
