// A mission's details read alone from the file of a big catalogue's details, beside its floor in
// the same run: the same 256 KB text read from a file of its own by one pread. And the writing of
// the whole file, beside writing the same bytes in one piece.
//
//   bench_details [--missions N]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "utility/mission_details.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

template <typename Run>
double medianOf(int runs, Run run) {
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const auto start = Clock::now();
        run();
        times.push_back(millisecondsSince(start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::vector<zeph::DetailsEntry> missions(int count, std::string& bigText) {
    std::vector<zeph::DetailsEntry> entries;
    for (int k = 0; k < count; ++k) {
        zeph::MissionDetails d;
        d.fields = {{"Title", "Mission " + std::to_string(k)}, {"Author", "Someone"}};
        d.text = std::string(4000, static_cast<char>('a' + k % 26));
        d.wads = {{"M" + std::to_string(k) + ".WAD", {"MAP01", "MAP02"}}};
        entries.push_back({"M" + std::to_string(k) + ".ZIP", d});
    }
    for (std::size_t k = 0; bigText.size() < zeph::kMostDetailsText; ++k)
        bigText += "Line " + std::to_string(k) + " of a long story of the level and its making.\r\n";
    bigText.resize(zeph::kMostDetailsText);
    entries[static_cast<std::size_t>(count / 2)].details.text = bigText;
    return entries;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 20000;
    if (argc == 3 && std::strcmp(argv[1], "--missions") == 0) count = std::max(1, std::atoi(argv[2]));
    const fs::path dir = fs::temp_directory_path() / ("zeph-details-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string bigText;
    const std::vector<zeph::DetailsEntry> entries = missions(count, bigText);
    const std::string wanted = entries[static_cast<std::size_t>(count / 2)].archive;

    const double write = medianOf(3, [&] { zeph::writeDetailsFile(dir / "DOOMA-C.ZDT", entries); });
    std::string whole;
    {
        std::ifstream in(dir / "DOOMA-C.ZDT", std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const double writeFloor = medianOf(3, [&] {
        const int fd = ::open((dir / "floor.new").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (std::size_t done = 0; done < whole.size();) {
            const ssize_t put = ::write(fd, whole.data() + done, whole.size() - done);
            if (put <= 0) std::abort();
            done += static_cast<std::size_t>(put);
        }
        ::fsync(fd);
        ::close(fd);
        fs::rename(dir / "floor.new", dir / "floor.bin");
    });

    std::ofstream(dir / "text.txt", std::ios::binary) << bigText;
    std::size_t shown = 0;
    const double read =
        medianOf(101, [&] { shown += zeph::readMissionDetails(dir / "DOOMA-C.ZDT", wanted).value().text.size(); });
    const double readFloor = medianOf(101, [&] {
        const int fd = ::open((dir / "text.txt").c_str(), O_RDONLY | O_CLOEXEC);
        std::string text(bigText.size(), '\0');
        shown += static_cast<std::size_t>(::pread(fd, text.data(), text.size(), 0));
        ::close(fd);
    });
    std::printf("details of %d missions, %.1f MB\n", count, static_cast<double>(whole.size()) / 1e6);
    std::printf("read one mission (256 KB text)  %8.3f ms   floor (pread of the text) %8.3f ms   ratio %.2f\n", read,
                readFloor, read / readFloor);
    std::printf("write the whole file             %8.1f ms   floor (write, fsync, rename) %8.1f ms   ratio %.2f\n",
                write, writeFloor, write / writeFloor);
    fs::remove_all(dir);
    return shown == 0 ? 1 : 0;
}
