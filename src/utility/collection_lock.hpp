// One writer of a collection's catalogues at a time, the loader or the builder.
#pragma once
#include <filesystem>

#include "utility/host_file.hpp"

namespace zeph {

// Taken by the loader's mark rewrite and by the collection builder while it reads the marks and
// replaces the catalogues, so that neither loses the other's work: an flock on the collection
// folder itself, which leaves no file behind. Waits for the other holder.
class CollectionLock {
public:
    explicit CollectionLock(const std::filesystem::path& folder);
    ~CollectionLock();
    CollectionLock(const CollectionLock&) = delete;
    CollectionLock& operator=(const CollectionLock&) = delete;

private:
    HostFile file_;
};

}  // namespace zeph
