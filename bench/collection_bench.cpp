// The collection builder on a synthetic corpus, each figure beside its floor in the same run:
//  - a first build, beside unpacking every archive's WAD once with `unzip -p` on as many jobs;
//    the time spent repacking the archives that need it, on its own;
//  - an unchanged re-run, beside a stat of every source file;
//  - peak memory of a build of 20,000 archives.
//
//   bench_collection [--archives N] [--jobs J] [--memory-archives M]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "collection/builder.hpp"
#include "level_archives.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Small PWADs of a few kilobytes in nested folders, half with a text file beside them; one in ten
// with a long member name in a folder, so that it has to be repacked for DOS.
void writeCorpus(const fs::path& root, int archives) {
    std::string things;
    for (int i = 0; i < 3000; ++i) things += static_cast<char>((i * 7919) % 251);
    for (int i = 0; i < archives; ++i) {
        const fs::path folder = root / ("set" + std::to_string(i % 17)) / ("part" + std::to_string(i % 5));
        const std::string stem = "lev" + std::to_string(i);
        const std::string wad = zeph::levels::wadOf("PWAD", {{i % 2 ? "MAP01" : "E1M1", ""}, {"THINGS", things},
                                                          {"LINEDEFS", things.substr(0, 1000 + i % 900)}});
        std::string upper = stem;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string member = i % 10 == 0 ? "maps/" + stem + "_long_member_name.wad" : upper + ".WAD";
        zeph::levels::writeZip(folder / (stem + ".zip"), {{member, wad}});
        if (i % 2 == 0) {
            std::ofstream(folder / (stem + ".txt")) << zeph::levels::levelText("Level " + std::to_string(i), "Generated");
        }
    }
}

double build(const fs::path& sources, const fs::path& collection, unsigned jobs, double* repack = nullptr) {
    zeph::collection::BuildOptions options;
    options.sources = {sources};
    options.collection = collection;
    options.jobs = jobs;
    const auto start = Clock::now();
    const auto report = zeph::collection::buildCollection(options, {});
    const double seconds = secondsSince(start);
    if (repack != nullptr) *repack = report.repackSeconds;
    return seconds;
}

double unzipFloor(const fs::path& sources, unsigned jobs) {
    const std::string command = "find '" + sources.string() + "' -name '*.zip' -print0 | xargs -0 -P " +
                                std::to_string(jobs) + " -n 1 unzip -qq -p > /dev/null";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the unzip floor failed\n");
    return secondsSince(start);
}

double statFloor(const fs::path& sources) {
    const auto start = Clock::now();
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(sources)) {
        struct stat st {};
        if (::stat(entry.path().c_str(), &st) == 0) ++files;
    }
    const double seconds = secondsSince(start);
    if (files == 0) std::fprintf(stderr, "no files\n");
    return seconds;
}

// A build in a child, for its peak resident memory alone.
long peakMegabytes(const fs::path& sources, const fs::path& collection, unsigned jobs) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        build(sources, collection, jobs);
        ::_exit(0);
    }
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return usage.ru_maxrss / 1024;
}

fs::path scratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zeph-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    int archives = 3000, memoryArchives = 20000;
    unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--archives") == 0) archives = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--jobs") == 0) jobs = static_cast<unsigned>(std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--memory-archives") == 0) memoryArchives = std::atoi(argv[i + 1]);
    }
    const fs::path dir = scratchFolder();
    writeCorpus(dir / "src", archives);
    const double unzip = unzipFloor(dir / "src", jobs);
    double repack = 0;
    const double first = build(dir / "src", dir / "collection", jobs, &repack);
    std::printf("%d archives, %u jobs:\n", archives, jobs);
    std::printf("  first build        %7.3f s   unzip -p floor %7.3f s   ratio %.2f (target 1.5)\n", first, unzip,
                first / unzip);
    std::printf("  of it repacking    %7.3f s of job time (one archive in ten)\n", repack);
    // Short runs: the median of five of each, taken in turns.
    std::vector<double> stats, agains;
    for (int round = 0; round < 5; ++round) {
        stats.push_back(statFloor(dir / "src"));
        agains.push_back(build(dir / "src", dir / "collection", jobs));
    }
    std::sort(stats.begin(), stats.end());
    std::sort(agains.begin(), agains.end());
    const double stat = stats[2], again = agains[2];
    std::printf("  unchanged re-run   %7.3f s   stat floor     %7.3f s   ratio %.2f (target 3, medians of 5)\n", again,
                stat, again / stat);
    fs::remove_all(dir / "src");
    fs::remove_all(dir / "collection");
    writeCorpus(dir / "big", memoryArchives);
    std::printf("%d archives: peak memory of a first build %ld MB (target 100)\n", memoryArchives,
                peakMegabytes(dir / "big", dir / "bigcollection", jobs));
    fs::remove_all(dir);
    return 0;
}
