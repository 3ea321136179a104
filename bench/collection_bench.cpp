// The collection builder on a mix of ZIPs like the public level archive's, each figure beside its
// floor measured in the same run:
//  - a first build, beside a batched parallel `unzip -p` of every archive to /dev/null;
//  - the same first build with its lines' details (maps, needs, a drawing of the first map),
//    beside one without them (ZEPH_BENCH_NO_DETAILS), medians of three each;
//  - an unchanged re-run, beside `find SOURCE -exec stat {} +`;
//  - peak resident memory of a first build of 20,000 archives, its biggest members 20 MB.
// Two archives in three need a repack: member names DOS cannot take, folders, a program or a
// second text to leave out, now and then a bzip2 member; the third is DOS-ready as it is. Sizes
// are spread as on the public archive: most 50 KB to 2 MB packed, a few 8 to 20 MB.
//
//   bench_collection [--archives N] [--jobs J] [--memory-archives M]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "level_archives.hpp"
#include "random_stream.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

using bench::Random;

// Bytes that pack about as well as a WAD's (to some 40 %): blocks of few distinct bytes, half of
// them repeats of a block shortly before.
std::string lumpBytes(Random& random, std::size_t size) {
    constexpr std::size_t kBlock = 4096;
    std::string bytes;
    bytes.reserve(size + kBlock);
    while (bytes.size() < size) {
        if (bytes.size() >= 8 * kBlock && random.next() % 2 == 0) {
            const std::size_t from = bytes.size() - kBlock * random.between(1, 7);
            bytes.append(bytes, from, kBlock);
            continue;
        }
        for (std::size_t i = 0; i < kBlock; i += 8) {
            std::uint64_t word = random.next();
            for (int k = 0; k < 8; ++k, word >>= 8) bytes += static_cast<char>('@' + (word & 0x1F));
        }
    }
    bytes.resize(size);
    return bytes;
}

std::string littleEndian16(std::size_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// A map of a few thousand lines between vertices spread over a DOOM-sized area, as a real one has
// them, for the drawing; its bulk is in the lumps after it.
zeph::levels::Lumps mapOf(Random& random, const std::string& marker) {
    constexpr std::size_t kVertices = 1500, kLines = 2000, kThings = 200;
    std::string vertexes, linedefs, things;
    for (std::size_t k = 0; k < kVertices; ++k)
        vertexes += littleEndian16(random.between(0, 8000)) + littleEndian16(random.between(0, 8000));
    for (std::size_t k = 0; k < kLines; ++k) {
        linedefs += littleEndian16(random.between(0, kVertices - 1)) + littleEndian16(random.between(0, kVertices - 1));
        linedefs += littleEndian16(1) + littleEndian16(random.between(0, 140)) + littleEndian16(0) + littleEndian16(k) +
            littleEndian16(k % 3 == 0 ? k + 1 : 0xFFFF);
    }
    for (std::size_t k = 0; k < kThings; ++k)
        things += littleEndian16(random.between(0, 8000)) + littleEndian16(random.between(0, 8000)) +
            littleEndian16(0) + littleEndian16(k == 0 ? 1 : 3001) + littleEndian16(7);
    return {{marker, ""}, {"THINGS", things}, {"LINEDEFS", linedefs}, {"VERTEXES", vertexes}};
}

// Unpacked size, from the packed size the archive is to have.
std::size_t levelSize(Random& random, int index) {
    const std::size_t packed = index % 200 == 7 ? random.between(8 << 20, 20 << 20)
        : index % 5 == 0                        ? random.between(300 << 10, 2 << 20)
                                                : random.between(50 << 10, 300 << 10);
    return packed * 5 / 2;
}

void writeArchive(const fs::path& root, int index, bool small) {
    Random random{0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(index + 1) * 0x2545F4914F6CDD1Dull};
    const fs::path folder = root / ("set" + std::to_string(index % 23)) / ("part" + std::to_string(index % 7));
    const std::string stem = "lev" + std::to_string(index);
    std::size_t size = small ? random.between(5 << 10, 60 << 10) : levelSize(random, index);
    if (small && index % 1000 == 3) size = 20 << 20;
    zeph::levels::Lumps lumps = mapOf(random, index % 2 ? "MAP01" : "E1M1");
    lumps.emplace_back("SIDEDEFS", lumpBytes(random, size / 4));
    lumps.emplace_back("BLOCKMAP", lumpBytes(random, size - size / 4));
    const std::string wad = zeph::levels::wadOf("PWAD", lumps);
    std::string upper = stem;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string text = zeph::levels::levelText("Level " + std::to_string(index), "Made up for the bench");
    std::vector<zeph::levels::Member> members;
    switch (index % 3) {
    case 0: members = {{upper + ".WAD", wad}, {upper + ".TXT", text}}; break;  // DOS-ready
    case 1: members = {{stem + ".wad", wad}, {stem + ".txt", text}}; break;    // names to change
    default:
        members = {{"maps/" + stem + "_long_name.wad", wad,
                    index % 12 == 2 ? zeph::levels::Packing::Bzip2 : zeph::levels::Packing::Deflate},
                   {"INSTALL.EXE", "MZ a program"},
                   {"docs/" + upper + ".TXT", text},
                   {upper + ".TXT", text}};
    }
    zeph::levels::writeZip(folder / (stem + ".zip"), members);
}

void writeCorpus(const fs::path& root, int archives, bool small, unsigned jobs) {
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < jobs; ++j) {
        threads.emplace_back([&] {
            for (int i; (i = next++) < archives;) writeArchive(root, i, small);
        });
    }
    for (std::thread& t : threads) t.join();
}

double timed(const std::string& command) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return secondsSince(start);
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// The builder itself, as a user runs it; its peak resident memory in MB into peak. GNU time
// reports it: the kernel counts a child's peak from before its exec, which would be the bench's.
double build(const fs::path& builder, const fs::path& sources, const fs::path& collection, unsigned jobs,
             long* peak = nullptr, bool details = true) {
    const fs::path report = collection.string() + ".peak";
    const std::string command = std::string(details ? "" : "ZEPH_BENCH_NO_DETAILS=1 ") + "/usr/bin/time -f %M -o " +
        quoted(report) + " " + quoted(builder) + " -q -j " + std::to_string(jobs) + " " + quoted(sources) + " " +
        quoted(collection) + " > /dev/null";
    const double seconds = timed(command);
    if (peak != nullptr) {
        std::ifstream in(report);
        long kilobytes = 0;
        in >> kilobytes;
        *peak = kilobytes / 1024;
    }
    fs::remove(report);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

fs::path scratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "zeph-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    return pattern;
}

std::uintmax_t bytesIn(const fs::path& folder) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
}

// The medians of first builds with details and without them, in turn, each into a collection
// of its own; the last one's, with details, is left for the re-runs.
std::pair<double, double> firstBuilds(const fs::path& builder, const fs::path& sources, const fs::path& collection,
                                      unsigned jobs) {
    std::vector<double> withDetails, withoutDetails;
    for (int round = 0; round < 3; ++round) {
        fs::remove_all(collection);
        withoutDetails.push_back(build(builder, sources, collection, jobs, nullptr, false));
        fs::remove_all(collection);
        withDetails.push_back(build(builder, sources, collection, jobs));
    }
    return {median(withDetails), median(withoutDetails)};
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
    const fs::path builder = fs::canonical("/proc/self/exe").parent_path().parent_path() / "zeph-make-collection";
    const fs::path dir = scratchFolder(), src = dir / "src";
    writeCorpus(src, archives, false, jobs);
    std::printf("%d archives, %.0f MB, %u jobs:\n", archives, static_cast<double>(bytesIn(src)) / 1e6, jobs);
    const std::string unzipAll = "find " + quoted(src) + " -name '*.zip' -print0 | xargs -0 -n 32 -P " +
        std::to_string(jobs) + " sh -c 'for f; do unzip -qq -p \"$f\"; done' _ > /dev/null";
    timed(unzipAll);  // the page cache warm for both
    const double unzip = timed(unzipAll);
    const auto [first, plain] = firstBuilds(builder, src, dir / "collection", jobs);
    std::printf("  first build        %7.3f s   unzip -p floor %7.3f s   ratio %.2f (target 1.5)\n", first, unzip,
                first / unzip);
    std::printf("  with details       %7.3f s   without them   %7.3f s   ratio %.2f (target 1.1, medians of 3)\n",
                first, plain, first / plain);
    std::vector<double> stats, agains;
    for (int round = 0; round < 5; ++round) {
        stats.push_back(timed("find " + quoted(src) + " -exec stat {} + > /dev/null"));
        agains.push_back(build(builder, src, dir / "collection", jobs));
    }
    const double stat = median(stats), again = median(agains);
    std::printf("  unchanged re-run   %7.3f s   find -exec stat %6.3f s   ratio %.2f (target 1.5, medians of 5)\n",
                again, stat, again / stat);
    fs::remove_all(dir / "collection");
    fs::remove_all(src);
    writeCorpus(dir / "big", memoryArchives, true, jobs);
    long peak = 0;
    build(builder, dir / "big", dir / "bigcollection", jobs, &peak);
    std::printf("%d archives, %.0f MB: peak resident memory of a first build %ld MB (target 100)\n", memoryArchives,
                static_cast<double>(bytesIn(dir / "big")) / 1e6, peak);
    if (std::getenv("ZEPH_BENCH_KEEP") == nullptr) fs::remove_all(dir);
    return 0;
}
