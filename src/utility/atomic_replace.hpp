// Files that hold data are replaced in one step, so that a reader, a crash or a kill only ever
// sees the old file or the new one: written beside the target under a scratch name of the
// writer's own, flushed, renamed over it. Scratch files that killed writers left are swept away.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "utility/held_folder.hpp"
#include "utility/host_file.hpp"

namespace zeph {

// Removes whatever is at scratch, even a link (never what it points to), and creates it anew: for
// a scratch file of a fixed name, which only the holder of the collection's lock writes.
HostFile createScratch(const std::filesystem::path& scratch, unsigned mode);
// This process's own scratch file for target (.zeph-new-NAME.PID beside it, or
// .zeph-new-KINDNAME.PID for another of its scratch files): two programs that replace one file at
// once never write, or remove, each other's.
std::filesystem::path scratchPathFor(const std::filesystem::path& target, std::string_view kind = "");
// A scratch file of this process's own in folder for what has no target of its own, under a
// name no other takes (.zeph-new-KIND-XXXXXX.PID): a sweep finds it once its writer is gone.
// made gets its path, which the caller removes.
HostFile createScratchIn(const std::filesystem::path& folder, std::string_view kind, std::filesystem::path& made);
// The name alone of that scratch file, for a writer that holds the folder.
std::string scratchNameFor(const std::string& name, std::string_view kind = "");

// Takes the new contents of a file piece by piece, in order.
using ContentSink = std::function<void(std::string_view)>;
// Replaces (or creates) target in one step, so that it is always whole, old or new: produce hands
// the new contents to its sink, which writes them to scratch (created anew); the scratch file
// gets mode, is flushed and takes the target's name, and the folder is flushed. A failure on the
// way removes the scratch file and leaves the target as it was.
void replaceAtomically(const std::filesystem::path& target, const std::filesystem::path& scratch, unsigned mode,
                       const std::function<void(const ContentSink&)>& produce);
// Removes the scratch files of target that writers killed half-way left (and only those).
void removeStaleScratch(const std::filesystem::path& target);
// Whether name is a scratch file or folder of any kind whose writer is gone, or this process's
// own: what a sweep of a folder removes.
bool isGoneWritersScratch(const std::string& name);
// The same for every scratch file and folder in folder, whatever it was for, and this process's
// own: for a run that ends and must leave none behind.
void removeStaleScratchIn(const std::filesystem::path& folder);
// The same through this process's own scratch file, after removing those that writers killed
// half-way left.
void replaceAtomically(const std::filesystem::path& target, unsigned mode,
                       const std::function<void(const ContentSink&)>& produce);

// Puts a copy of source at target in one step, as replaceAtomically does, sharing the source's
// blocks where the file system can: a link at target's name is replaced by the copy, never
// written through.
// OneOfMany is for a run of thousands of copies into one folder, as the builder's CD archives
// are: no folder is searched for killed writers' scratch files (the run sweeps them at its end)
// and nothing is flushed one by one; each would make a first build a third slower.
enum class CopyRun { Single, OneOfMany };
void copyAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                    CopyRun run = CopyRun::Single);

// Replaces name in a held folder in one step: write fills this process's scratch file, created
// there (never through a link), which then takes the name by rename. Nothing is opened, renamed
// or removed by a path that a link swapped in on the way could turn elsewhere; a link at name
// itself is replaced, never written through. The file keeps the permission bits of the regular
// file it replaces. A failure removes the scratch file and leaves name as it was.
void replaceInFolder(const HeldFolder& folder, const std::string& name, CopyRun run,
                     const std::function<void(const HostFile&)>& write);
// copyAtomically into a held folder, through replaceInFolder.
void copyAtomically(const std::filesystem::path& source, const HeldFolder& folder, const std::string& name,
                    CopyRun run);
// removeStaleScratchIn for a held folder: what is removed is removed below it, never through a link.
void removeStaleScratchIn(const HeldFolder& folder);
// The same in folder and in its folders depth levels down, never entering a link.
void removeStaleScratchBelow(const HeldFolder& folder, int depth);

// The first entry on the way from folder down to path (path itself included) that is a symbolic
// link, or an empty path when there is none: what is written there would land elsewhere.
std::filesystem::path linkOnTheWay(const std::filesystem::path& folder, const std::filesystem::path& path);

// The mode a replacement of target gets: the file's own permission bits, never set-uid, set-gid
// or sticky; a new file's mode when there is no file, or a link, at its name.
unsigned modeForReplacement(const std::filesystem::path& target);

}  // namespace zeph
