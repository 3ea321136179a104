#include "run/solution_pager.hpp"

#include <cstdio>
#include <cstdlib>

#include "run/cd_members.hpp"
#include "run/child_process.hpp"
#include "run/dos_world.hpp"
#include "run/mission_folders.hpp"
#include "run/native_play.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/cp437.hpp"
#include "utility/dos_disk.hpp"
#include "utility/host_file.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// A text of code page 437 for a terminal of UTF-8: line by line, DOS's end of file ending it.
std::string forTerminal(std::string_view text) {
    text = text.substr(0, text.find('\x1A'));
    std::string out;
    for (std::string line : splitOn(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += cp437ToUtf8(line) + "\n";
    }
    return out;
}

// The texts of the solution, each read with a bound: unpacked from the CD, or the plain file in
// the collection folder.
std::string solutionText(const LaunchRecord& record, const RunSettings& settings, const fs::path& collection) {
    const bool packed = endsWith(upperAscii(record.archive), ".ZIP");
    if (!packed) {
        const fs::path file = DosDisk(collection, collection).resolve(record.archive);
        const std::optional<std::string> text = readBoundedFile(file, kMostTextBytes);
        if (!text) throw Failure("the solution " + record.archive + " cannot be read in " + collection.string());
        return forTerminal(*text);
    }
    const HeldFolder data = HeldFolder::make(zephDataFolder());
    const std::string scratch = scratchPathFor("solution").filename().string();
    data.removeTree(scratch);
    std::string all;
    try {
        const HeldFolder folder = data.folder(scratch, true);
        unpackFromCd(
            settings.cdrom, record.archive, [&](std::string_view member) { return fileNamed(record.files, member); },
            folder);
        for (const std::string& file : record.files) {
            const std::optional<std::string> text = readBoundedFile(folder.path() / file, kMostTextBytes);
            if (text) all += forTerminal(*text);
        }
    } catch (...) {
        data.removeTree(scratch);
        throw;
    }
    data.removeTree(scratch);
    return all;
}

// $PAGER's words (no shell reads them), else less.
std::vector<std::string> pagerCommand() {
    const char* pager = std::getenv("PAGER");
    std::vector<std::string> words;
    for (const std::string& word : splitOn(pager != nullptr ? pager : "", ' ')) {
        if (!word.empty()) words.push_back(word);
    }
    if (words.empty()) words.emplace_back("less");
    return words;
}

}  // namespace

void showSolution(const LaunchRecord& record, const RunSettings& settings, const fs::path& collection) {
    std::string text;
    fs::path file;
    try {
        text = solutionText(record, settings, collection);
        // For the pager, in zeph-run's own folder, where a later run sweeps it if this one is killed.
        const HostFile out = createScratchIn(HeldFolder::make(zephDataFolder()).path(), "page", file);
        writeAll(out, text, file);
    } catch (...) {
        std::error_code ignored;
        if (!file.empty()) fs::remove(file, ignored);
        throw;
    }
    std::vector<std::string> command = pagerCommand();
    command.push_back(file.string());
    const ChildEnd end = runChild(command);
    if (!end.started) {
        say("cannot start the pager " + command.front() +
            " (only PATH's absolute folders are searched): the solution is shown here");
        std::fputs(text.c_str(), stdout);
    }
    std::error_code error;
    fs::remove(file, error);
}

}  // namespace zeph::run
