// What every batch file of the loader is made of and how it is written: lines, one command each,
// that DOS's command interpreter runs; written whole or not at all, CR LF.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "shell/context.hpp"

namespace zeph {

using BatchLines = std::vector<std::string>;

// DOS passes a program at most this many characters after its name (DOSBox drops the rest).
inline constexpr std::size_t kMostArguments = 126;
// How many characters of a batch line reach the program it runs: all after the program's name,
// but for the " |MORE" that the command interpreter takes.
std::size_t commandTailLength(std::string_view line);

// Raises "permission denied" (70) when one of the files is read-only: it is left as it is.
void requireWritable(const DosDisk& disk, std::initializer_list<std::string_view> names);

// Writes a batch file whole or not at all: one command a line, CR LF.
void writeBatchFile(Context& ctx, const std::string& name, const BatchLines& lines);

}  // namespace zeph
