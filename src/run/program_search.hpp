// The one search for every program zeph-run starts: zeph, DOSBox, the source ports, the pager.
// Only PATH's absolute folders are searched. An empty entry, ".", or any relative one names a
// folder of wherever zeph-run was started, which is the collection, and a file put there is never
// taken for a program.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace zeph::run {

// PATH's absolute folders in order; /usr/bin and /bin when PATH is not set.
std::vector<std::filesystem::path> programFolders();
// The program a name stands for, as a whole path: a name holding a slash is itself, made whole
// against the current folder; else the first executable plain file of the name in folders.
// Empty for none.
std::filesystem::path findProgram(const std::string& program, const std::vector<std::filesystem::path>& folders);
// findProgram over programFolders().
std::filesystem::path findOnPath(const std::string& program);

}  // namespace zeph::run
