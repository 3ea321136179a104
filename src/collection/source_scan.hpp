// The archives a build reads: each found once, however often the sources reach it, the
// collection itself never, each with the NAME.txt beside it; and what tells a changed archive
// from one the cache knows.
#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "collection/archive_plan.hpp"
#include "collection/build_cache.hpp"
#include "collection/build_types.hpp"

namespace zeph::collection {

// A source archive and the text file beside it.
struct Source {
    std::filesystem::path archive;
    bool solution = false;
    std::optional<std::filesystem::path> text;
};

bool hasExtension(const std::filesystem::path& path, std::string_view extension);

std::vector<Source> findSources(const BuildOptions& options);
// The archive's size and modification time, and its text's: a changed stamp is read again.
SourceStamp stampOf(const Source& source);
// What the source becomes, read from its bytes.
Analysis analyse(const Source& source);

}  // namespace zeph::collection
