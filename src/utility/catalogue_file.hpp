// A catalogue file read as lines: CR LF, LF or CR ends a line, and a last line without an ending
// is not an entry. The index keeps only where each line is, so a catalogue of a million lines
// costs a few bytes a line; descriptions are read from the file when shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "utility/catalogue_line.hpp"
#include "utility/dos_disk.hpp"

namespace zeph {


class CatalogueIndex {
public:
    // Reads the whole file once through a fixed buffer.
    CatalogueIndex(const DosDisk& disk, const std::string& name);

    int count() const { return static_cast<int>(starts_.size()); }
    std::string line(int number) const;  // without its line end
    bool played(int number) const { return marked_[static_cast<std::size_t>(number - 1)] != 0; }
    char firstNonBlank(int number) const { return first_[static_cast<std::size_t>(number - 1)]; }
    int longestDescription() const { return longest_; }
    // The description as the picker shows it: trimmed and cut to 70 characters.
    std::string description(int number) const;

    std::uint64_t start(int number) const { return starts_[static_cast<std::size_t>(number - 1)]; }
    std::uint32_t length(int number) const { return lengths_[static_cast<std::size_t>(number - 1)]; }
    int fd() const { return file_.fd(); }

private:
    void addLine(std::uint64_t start, std::uint64_t length, const std::string& head);

    HostFile file_;
    std::vector<std::uint64_t> starts_;
    std::vector<std::uint32_t> lengths_;
    std::vector<char> first_;
    std::vector<char> marked_;
    int longest_ = 0;
};

// Rewrites the catalogue with "*" in column 13 of the line (blanks first up to column 12 on a
// shorter line), every other byte as it was. The new contents go to TEMP.DAT, are flushed and
// take the catalogue's name in one step: the catalogue is always whole, old or new.
void markCatalogueLine(const DosDisk& disk, const std::string& name, const CatalogueIndex& index, int number);

// Line number (1-based) of a catalogue, without its line end.
std::string readCatalogueLine(const DosDisk& disk, const std::string& name, int number);

}  // namespace zeph
