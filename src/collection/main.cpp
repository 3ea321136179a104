// zeph-make-collection: turns folders of level archives into a collection for zeph.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>

#include "collection/builder.hpp"
#include "utility/command_line.hpp"
#include "utility/printable.hpp"

namespace {

namespace fs = std::filesystem;
using zeph::collection::BuildOptions;

constexpr const char* kAbout =
    "Builds or updates a collection for zeph from folders of level archives\n"
    "(NAME.zip, .7z, .rar, .lha and more, with NAME.txt beside or inside it):\n"
    "every catalogue zeph reads, the CD-ROM tree under COLLECTION/cd, and\n"
    "DRIVES.DAT, ZEPH.BAT, ZEPH.HLP and zeph-run.conf where they are missing.\n"
    "Marks of played missions are kept. Archives that cannot be used are left\n"
    "out and listed with their reasons in COLLECTION/zeph-make-collection.log.";

constexpr const char* kFooter =
    "Archives are read by their bytes: ZIP (every method, PKZIP 1's and\n"
    "Deflate64 too), 7z, RAR, LHA/LZH, tar with gzip, bzip2 or xz, and\n"
    "self-extracting DOS and Windows programs of those.\n\n"
    "Exit status: 0 the build is done (archives of other games, or with nothing\n"
    "to play, are counted in the log); 1 some archive could not be read (broken,\n"
    "truncated or of a format not read); 2 bad options or a failure that stopped\n"
    "the build (the collection is then as it was), or with --no-wait another\n"
    "build of the collection under way.\n\n"
    "One build of a collection runs at a time: a second says which process holds\n"
    "COLLECTION/zeph-make-collection.lock and waits for it to end.\n"
    "See zeph-make-collection(1).";

// ZEPH.HLP beside the program (the build folder) or in its installed place.
fs::path helpFileNear(const char* argv0) {
    std::error_code error;
    // The link gives the program's real path however it was started; argv[0] is used where the
    // link cannot be read.
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) self = fs::absolute(argv0);
    const fs::path here = self.parent_path();
    // For a program in /usr/bin the second candidate is /usr/bin/../share/zeph/ZEPH.HLP. When
    // neither is a regular file the result is an empty path.
    for (const fs::path& candidate : {here / "ZEPH.HLP", here / ".." / "share" / "zeph" / "ZEPH.HLP"}) {
        if (fs::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

// The callback that buildCollection gets for its progress. With shown false it still can be
// called, and prints nothing.
struct ProgressLine {
    bool shown;
    void operator()(std::size_t done, std::size_t total, const std::string& name) const {
        if (!shown) return;
        // Rounded down, so 2 of 3 shows 66%. A total of 0 counts as finished and avoids the
        // division by zero.
        const unsigned percent = total == 0 ? 100u : static_cast<unsigned>(done * 100 / total);
        // The carriage return and the erase sequence clear the line first, or a shorter name would
        // leave the tail of a longer one. The name is cut at 50 bytes to help keep the text on one
        // row, where the carriage return can reach it.
        std::fprintf(stderr, "\r\033[K%zu/%zu %3u%% %.50s", done, total, percent, zeph::printableText(name).c_str());
        std::fflush(stderr);
    }
};

// The report goes to standard output, apart from the progress and the errors on standard error.
// Catalogues without lines are not listed.
void printReport(const zeph::collection::BuildReport& report, const fs::path& collection) {
    int lines = 0;
    for (const auto& [catalogue, count] : report.lines) {
        if (count > 0) std::printf("%-13s %6d\n", catalogue.c_str(), count);
        lines += count;
    }
    std::printf("%d lines in all", lines);
    if (!report.leftOut.empty()) {
        std::printf("; %zu archives left out, listed in %s", report.leftOut.size(),
                    zeph::printableText((collection / "zeph-make-collection.log").string()).c_str());
    }
    std::printf("\n");
}

// The run itself, its progress on a terminal's standard error, then the report.
int build(const BuildOptions& options, bool quiet) {
    const ProgressLine progress{!quiet && ::isatty(STDERR_FILENO) != 0};
    try {
        const auto waiting = [](const std::string& line) {
            std::fprintf(stderr, "zeph-make-collection: %s\n", zeph::printableText(line).c_str());
        };
        const auto report = zeph::collection::buildCollection(options, progress, waiting);
        if (progress.shown) std::fputs("\r\033[K", stderr);
        printReport(report, options.collection);
        return report.failures() == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        if (progress.shown) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "zeph-make-collection: %s\n", zeph::printableText(e.what()).c_str());
        return 2;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Each worker unpacks members and holds WADs of megabytes. glibc gives every thread an arena of
    // its own and keeps what a worker freed there, so the builder's memory grew with its jobs; a
    // few shared arenas keep it near what the work holds.
    mallopt(M_ARENA_MAX, 4);
    CLI::App app(kAbout, "zeph-make-collection");
    zeph::describeProgram(app,
                          "Usage: zeph-make-collection [-j N] [--solutions DIR] [--extras DIR] [-q]\n"
                          "                            [--no-wait] SOURCE... COLLECTION",
                          kFooter);
    BuildOptions options;
    std::vector<std::string> paths;
    std::string solutions, extras;
    bool quiet = false;
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
    app.add_option("-j,--jobs", options.jobs, "archives read at once (default: cores)")
        ->type_name("N")
        ->check(CLI::Range(1u, 256u));
    app.add_option("--solutions", solutions, "folder of solution and hint texts")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    app.add_option("--extras", extras, "catalogue lines and CD files no archive gives")
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    app.add_flag("-q,--quiet", quiet, "no progress line");
    bool noWait = false;
    app.add_flag("--no-wait", noWait, "stop at once when another build holds the collection");
    app.add_option("paths", paths, "SOURCE... COLLECTION")->required()->expected(2, -1);
    if (const std::optional<int> status = zeph::parseCommandLine(app, argc, argv)) return *status;
    options.collection = paths.back();
    options.sources.assign(paths.begin(), paths.end() - 1);
    if (!solutions.empty()) options.solutions = solutions;
    if (!extras.empty()) options.extras = extras;
    options.helpFile = helpFileNear(argv[0]);
    options.wait = !noWait;
    // The bench's floor only: the same build without the lines' details.
    if (const char* off = std::getenv("ZEPH_BENCH_NO_DETAILS"); off != nullptr && *off != '\0') options.details = false;
    return build(options, quiet);
}
