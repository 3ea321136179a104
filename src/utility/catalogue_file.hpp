// A catalogue file read as lines: CR LF, LF or CR ends a line, and a last line without an ending
// is not an entry. The index keeps only where each line is, its mark and the first character of
// its description (six bytes a line), so a catalogue of millions of lines costs little memory;
// descriptions are read from the file when shown.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "utility/catalogue_line.hpp"
#include "utility/dos_disk.hpp"
#include "utility/host_file.hpp"

namespace zeph {

// How a catalogue is read: in blocks, a large file in parts on several threads at once. The
// default suits the machine; tests ask for tiny blocks and several parts.
struct CatalogueLoad {
    unsigned parts = 0;  // 0: one per processor, at most 8, none smaller than 4 MiB
    std::size_t blockBytes = std::size_t{512} << 10;
    // More lines than any collection has (16 Mi, some 100 MB of index): a file with more is refused
    // with "too many files" (67) as soon as its parts have found them, not after gigabytes.
    std::uint64_t mostLines = std::uint64_t{1} << 24;
};

class CatalogueIndex {
public:
    // Reads the whole file once. Whatever the parts, the index is the one a reading from the
    // first byte to the last would give.
    CatalogueIndex(const DosDisk& disk, const std::string& name, CatalogueLoad load = {});

    int count() const { return count_; }
    std::string line(int number) const;  // without its line end
    bool played(int number) const { return (infoOf(number).flags & kMarked) != 0; }
    char firstNonBlank(int number) const { return infoOf(number).first; }
    int longestDescription() const { return longest_; }
    // marks[n] = played(n) for every line, marks[0] left alone; a pass over the parts, not a
    // look-up a line.
    void copyPlayed(std::vector<std::int16_t>& marks) const;
    // The description as the picker shows it: trimmed and cut to 70 characters.
    std::string description(int number) const;

    std::uint64_t start(int number) const { return number == 1 ? 0 : nextStart(number - 1); }
    std::uint64_t length(int number) const;
    int fd() const { return file_.fd(); }
    // After the file has been replaced: its last close, which frees the old contents, happens
    // off this thread. The index reads nothing afterwards.
    void releaseFile() { closeInBackground(std::move(file_)); }

    static constexpr std::uint8_t kCrLf = 1;    // the line's end is CR LF
    static constexpr std::uint8_t kMarked = 2;  // the next line has "*" in column 13

    // The lines found in one part of the file. Entry k is the k-th line end found there: where
    // the line after it starts (from the part's base), that end's kind and the next line's mark
    // and first description character.
    struct Part {
        std::uint64_t base = 0;
        std::vector<std::uint32_t> next;
        std::vector<std::uint8_t> flags;
        std::vector<char> first;
        int longestButLast = 0;  // over the lines after the entries but the last
        int lastShown = 0;       // the shown width of the line after the last entry
        bool cutShort = false;   // the file ended before the part did
    };

private:
    struct LineInfo {
        std::uint8_t flags;
        char first;
    };
    LineInfo infoOf(int number) const;
    std::uint64_t nextStart(int entry) const;
    std::size_t partOf(int entry) const;
    void join(std::vector<Part> parts);

    HostFile file_;
    std::vector<Part> parts_;
    std::vector<int> before_;  // entries before each part
    LineInfo firstLine_{0, '\0'};
    int count_ = 0;
    int longest_ = 0;
};

// Rewrites the catalogue with "*" in column 13 of the line (blanks first up to column 12 on a
// shorter line), every other byte as it was. Under the collection's lock it reads the catalogue as
// it is then: when a rebuild or another zeph replaced it since it was shown, the mark goes on the
// line with the same archive name and file names, and a line that is gone marks nothing. The new
// contents go to TEMP.DAT, are flushed and take the catalogue's name in one step: the catalogue
// is always whole, old or new. The index's file is released afterwards.
void markCatalogueLine(const DosDisk& disk, const std::string& name, CatalogueIndex& index, int number);

}  // namespace zeph
