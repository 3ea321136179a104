// A folder held open by its descriptor, so that what a program makes, renames or removes below
// it stays below it: a folder on the way that another process swaps for a symbolic link while a
// run goes on is never written through, and a link found inside is removed, never followed.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "utility/host_file.hpp"

namespace zeph {

class HeldFolder {
public:
    // Holds folder itself, as it is named: a link the user made to the whole folder is theirs.
    // Throws the DOS error when it is not a folder.
    static HeldFolder open(const std::filesystem::path& folder);
    // The same, making it (and the folders above it) first when it is missing.
    static HeldFolder make(const std::filesystem::path& folder);

    // A folder below this one, part by part, never through a link: made when asked and missing.
    // Every part must be a plain name (not empty, ".", ".." or holding a slash); an empty path is
    // this folder itself, held once more.
    HeldFolder folder(const std::filesystem::path& relative, bool create = false) const;

    // The same without making anything: nothing when a part is missing. A link on the way is
    // still a failure.
    std::optional<HeldFolder> folderIfThere(const std::filesystem::path& relative) const;

    // Whether anything is at name, a link included (the link itself, not what it points to).
    bool holds(const std::string& name) const;
    // Whether a folder (not a link to one) is at name.
    bool holdsFolder(const std::string& name) const;
    // Whether a regular file (not a link to one) is at name.
    bool holdsFile(const std::string& name) const;
    // Whether a symbolic link is at name.
    bool holdsLink(const std::string& name) const;
    // The permission bits of the regular file at name (never set-uid, set-gid or sticky); none
    // when no regular file is there.
    std::optional<unsigned> permissionsOf(const std::string& name) const;
    // The size in bytes of the regular file at name; none when no regular file is there.
    std::optional<std::uintmax_t> sizeOf(const std::string& name) const;
    // The names of everything in the folder, in no particular order.
    std::vector<std::string> names() const;
    // The names of the regular files in the folder (not links to them), in no particular order:
    // as the folder lists them, without a look at each.
    std::vector<std::string> fileNames() const;

    // Creates name for writing only when nothing, not even a link, is there.
    HostFile createFile(const std::string& name, unsigned mode) const;
    // Opens the regular file at name for reading, never through a link and never blocking on a
    // pipe or device that has a file's name.
    HostFile openFile(const std::string& name) const;

    // Renames from (in this folder) to toName in folder to, replacing a file there.
    void rename(const std::string& from, const HeldFolder& to, const std::string& toName) const;
    // The same, only when nothing is at toName yet: false when something is.
    bool renameIfFree(const std::string& from, const HeldFolder& to, const std::string& toName) const;
    // Removes the file or link at name; nothing there is not a failure.
    void remove(const std::string& name) const;
    // Removes whatever is at name and, for a folder, all below it, walking by descriptor: a link
    // on the way is removed itself and what it points to is left alone.
    void removeTree(const std::string& name) const;
    // Removes the folder at name only when it is empty: false when it holds something.
    bool removeIfEmpty(const std::string& name) const;
    // Flushes the folder's own entries (a rename in it) to the disk.
    void sync() const;

    // Whether other holds this very folder, whatever names either was reached by.
    bool isSame(const HeldFolder& other) const;
    // Where the folder is now, wherever another process moved it; its first path when the system
    // cannot say.
    std::filesystem::path whereNow() const;

    int fd() const { return file_.fd(); }
    // A path that reaches this folder through its descriptor, whatever is at its name now: for a
    // library that takes paths only.
    std::filesystem::path throughDescriptor() const;
    // The folder's path as it was reached, for messages and for programs that take paths.
    const std::filesystem::path& path() const { return path_; }

private:
    HeldFolder(HostFile file, std::filesystem::path path) : file_(std::move(file)), path_(std::move(path)) {}
    HeldFolder child(const std::string& name, bool create) const;
    HostFile file_;
    std::filesystem::path path_;
};

// Whether name is one plain part of a path: not empty, ".", "..", and no slash.
bool isPlainPart(const std::string& name);

}  // namespace zeph
