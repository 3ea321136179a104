// The search of a game's catalogues for two words, over DOOM2's ten catalogues of 100,000 lines
// each in the full format (about 240 bytes a line), beside its floor measured in the same run:
//  - from the start of a process that searches to its end, beside `grep -F -i -c` of the first
//    word over the same files (both with the files in the page cache);
//  - the peak private memory (RssAnon, sampled each millisecond) of the searching process, and
//    its peak resident memory.
// One line in 19 holds the first word (in any case), one in 101 the second: some 400 hold both,
// fewer than the search keeps, so it reads every file to its end.
//
//   bench_search [--lines N] [--runs R]
// The bench runs itself with --search FOLDER WORDS for the searching process.
#include <sys/resource.h>

#include <cstring>

#include "pty_session.hpp"
#include "random_stream.hpp"
#include "utility/catalogue_search.hpp"

namespace {

using namespace bench;

constexpr const char* kFirstWord = "castle";
constexpr const char* kTyped = "castle lava";

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

std::string descriptionOf(long i, Random& random) {
    static const char* kWords[] = {"flooded", "techbase", "gothic", "crypt",  "arena",    "imps",      "secret",
                                   "outpost", "reactor",  "moon",   "hangar", "sewer",    "temple",    "canyon",
                                   "mission", "episode",  "hell",   "keep",   "fortress", "station",   "by",
                                   "the",     "of",       "and",    "a",      "levels",   "deathmatch"};
    static const char* kFirst[] = {"castle", "Castle", "CASTLE"};
    std::string description = "MISSION " + std::to_string(i) + " -";
    const std::size_t length = 50 + random.next() % 34;
    const std::size_t firstAt = i % 19 == 0 ? 1 + random.next() % 6 : 99;
    const std::size_t secondAt = i % 101 == 0 ? 1 + random.next() % 6 : 99;
    for (std::size_t w = 0; description.size() < length; ++w) {
        const char* word = w == firstAt ? kFirst[i % 3]
            : w == secondAt             ? "lava"
                                        : kWords[random.next() % (sizeof kWords / sizeof *kWords)];
        description += std::string(" ") + word;
    }
    return description;
}

void writeCatalogue(const fs::path& path, long from, long lines) {
    std::ofstream out(path, std::ios::binary);
    Random random{0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(from + 1)};
    std::string line;
    for (long i = from; i < from + lines; ++i) {
        const std::string archive =
            i % 38 == 0 ? "CASTLE" + std::to_string(i % 100) + ".ZIP" : "M" + std::to_string(i) + ".ZIP";
        line = padded(archive, 12) + (i % 11 == 0 ? '*' : ' ') + ' ' + padded(descriptionOf(i, random), 84) + "  ";
        for (int k = 1; k <= 10; ++k)
            line += padded("F" + std::to_string(k) + "_" + std::to_string(i % 1000) + ".WAD", 12) + "  ";
        line += "\r\n";
        out << line;
    }
}

std::vector<std::string> writeCatalogues(const fs::path& folder, long lines) {
    std::vector<std::string> files;
    const std::vector<zeph::GameCatalogue> catalogues = zeph::gameCatalogues(*zeph::gameRowNamed("DOOM2"));
    const long each = lines / static_cast<long>(catalogues.size());
    long from = 1;
    for (const zeph::GameCatalogue& catalogue : catalogues) {
        writeCatalogue(folder / catalogue.file, from, each);
        files.push_back((folder / catalogue.file).string());
        from += each;
    }
    return files;
}

// The searching process: the search in the folder, then what it found and how long it took.
int searchHere(const std::string& typed) {
    const zeph::DosDisk disk = zeph::DosDisk::forProcess();
    const auto start = Clock::now();
    const zeph::SearchResult result =
        zeph::searchCatalogues(disk, zeph::gameCatalogues(*zeph::gameRowNamed("DOOM2")), typed);
    const double ms = msBetween(start, Clock::now());
    std::printf("%zu %d %.2f %ld\n", result.hits.size(), result.more ? 1 : 0, ms, statusKb(getpid(), "RssAnon:"));
    return 0;
}

// Spawn to exit of grep, its output to a file: GNU grep writing to /dev/null stops at the first
// line it finds, counting or not.
double timeGrep(const std::vector<std::string>& argv, const fs::path& folder) {
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open((folder / "grep.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const auto start = Clock::now();
    const pid_t pid = spawn(argv, folder, environmentWith({}), null, out);
    int status = 0;
    waitpid(pid, &status, 0);
    const double ms = msBetween(start, Clock::now());
    close(out);
    close(null);
    return ms;
}

// The lines grep counted in all the files.
long grepCount(const fs::path& folder) {
    std::ifstream in(folder / "grep.txt");
    long total = 0;
    for (std::string line; std::getline(in, line);) total += std::atol(line.substr(line.rfind(':') + 1).c_str());
    return total;
}

struct SearchFigures {
    double ms = 0, insideMs = 0;
    long peakAnonKb = 0, peakRssKb = 0, hits = 0, more = 0;
};

// Spawn to exit of the searching process, its private memory sampled meanwhile.
SearchFigures timeSearch(const fs::path& folder) {
    const fs::path report = folder / "report.txt";
    const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(report.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    SearchFigures f;
    const auto start = Clock::now();
    const pid_t pid = spawn({fs::read_symlink("/proc/self/exe").string(), "--search", kTyped}, folder,
                            environmentWith({}), null, out);
    rusage usage{};
    int status = 0;
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        f.peakAnonKb = std::max(f.peakAnonKb, statusKb(pid, "RssAnon:"));
        usleep(1000);
    }
    f.ms = msBetween(start, Clock::now());
    f.peakRssKb = usage.ru_maxrss;
    close(out);
    close(null);
    long insideAnon = 0;
    std::ifstream in(report);
    in >> f.hits >> f.more >> f.insideMs >> insideAnon;
    f.peakAnonKb = std::max(f.peakAnonKb, insideAnon);
    return f;
}

void measure(const fs::path& folder, const std::vector<std::string>& files, int runs) {
    std::vector<std::string> grep = {"grep", "-F", "-i", "-c", kFirstWord};
    grep.insert(grep.end(), files.begin(), files.end());
    timeGrep(grep, folder);  // the files in the page cache for both
    std::vector<double> floor, search, inside;
    SearchFigures last;
    long peakAnonKb = 0;
    for (int run = 0; run < runs; ++run) {
        floor.push_back(timeGrep(grep, folder));
        last = timeSearch(folder);
        search.push_back(last.ms);
        inside.push_back(last.insideMs);
        peakAnonKb = std::max(peakAnonKb, last.peakAnonKb);
    }
    std::printf("  search for \"%s\": %ld lines%s; grep found \"%s\" in %ld\n", kTyped, last.hits,
                last.more != 0 ? " and more" : "", kFirstWord, grepCount(folder));
    std::printf("  process start to end %8.1f ms (the search itself %.1f ms)   grep -F -i -c %s %8.1f ms\n",
                median(search), median(inside), kFirstWord, median(floor));
    std::printf("  ratio %.2f (goal at most 1.5)\n", median(search) / median(floor));
    std::printf("  peak private memory (RssAnon) %.1f MB; peak resident %.1f MB (goal under 16 MB private)\n",
                static_cast<double>(peakAnonKb) / 1024, static_cast<double>(last.peakRssKb) / 1024);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--search") == 0) return searchHere(argv[2]);
    long lines = 1000000;
    int runs = 7;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0) lines = std::atol(argv[i + 1]);
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    }
    char pattern[] = "/tmp/zeph-search-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    const std::vector<std::string> files = writeCatalogues(folder, lines);
    std::uintmax_t bytes = 0;
    for (const std::string& file : files) bytes += fs::file_size(file);
    std::printf("%ld lines in %zu catalogues (%.0f MB), %d processors here:\n", lines, files.size(),
                static_cast<double>(bytes) / 1e6, Processors::count());
    measure(folder, files, runs);
    if (std::getenv("ZEPH_BENCH_KEEP") == nullptr) fs::remove_all(folder);
    return 0;
}
