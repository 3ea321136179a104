// The archives a build reads: each found once, however often the sources reach it, the
// collection itself never, each with the NAME.txt beside it; and what tells a changed archive
// from one the cache knows.
#pragma once
#include <filesystem>
#include <functional>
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
    // The collection: an archive inside this one is unpacked there while it is read.
    std::filesystem::path scratchFolder;
    bool details = true;  // what zeph shows of its lines before they are played, read as it is read
};

bool hasExtension(const std::filesystem::path& path, std::string_view extension);

// Called as the walk comes to each folder of the sources, before the folder is read.
using FolderHook = std::function<void(const std::filesystem::path&)>;
// The archives of the sources. A folder gone by the time the walk comes to it (removed while the
// build runs), or one that cannot be read to its end, is passed over and named in passedOver; the
// walk goes on.
std::vector<Source> findSources(const BuildOptions& options, std::vector<LeftOut>& passedOver,
                                const FolderHook& entering = {});
// The archive's size and modification time, and its text's: a changed stamp is read again.
SourceStamp stampOf(const Source& source);
// What the source becomes, read from its bytes.
Analysis analyse(const Source& source);

}  // namespace zeph::collection
