// From the key that launches a DOOM II mission in zeph (the answer to the sound question, on a
// catalogue of 10,000 lines; the mark before it is the catalogue bench's figure) to the port's
// process started, through zeph-run: the launch record read, the port and IWAD found, the 4 MB
// mission unpacked from the CD and CRC-checked. Beside it, in the same run, the floor: `unzip -o`
// of the same member into an empty folder. Medians of 7.
//
//   bench_native
#include <random>

#include "level_archives.hpp"
#include "pty_session.hpp"

namespace {

using namespace bench;

const std::string kDown = "\033[B";
constexpr std::size_t kMissionBytes = std::size_t{4} << 20;

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// 10,000 lines of DOOM II's A-C group; the first is the mission on the CD.
void writeCatalogue(const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 1; i <= 10000; ++i) {
        const std::string name = i == 1 ? "BIG" : "M" + std::to_string(i);
        out << padded(name + ".ZIP", 12) << "  " << padded("A MISSION " + std::to_string(i) + " - big and long", 84)
            << "  " << padded(name + ".WAD", 12) << "  ";
        for (int k = 2; k <= 10; ++k) out << padded("", 12) << "  ";
        out << "\r\n";
    }
}

// A map whose linedefs fill the WAD, each of a vanilla special, so that zeph-run's scan reads
// every one of them before the port starts; the rest of each record is noise that does not pack.
void writeMission(const fs::path& cd) {
    std::mt19937 random(7);
    std::string linedefs(kMissionBytes / 14 * 14, '\0');
    for (std::size_t k = 0; k < linedefs.size(); ++k) {
        const std::size_t at = k % 14;
        linedefs[k] = at == 6 ? '\1' : at == 7 ? '\0' : static_cast<char>(random() % 64 + 32);
    }
    const std::string wad = zeph::levels::wadOf("PWAD", {{"MAP01", ""}, {"LINEDEFS", linedefs}});
    zeph::levels::writeZip(cd / "DOOM2" / "WADS-A-C" / "BIG.ZIP", {{"BIG.WAD", wad}});
}

void writeIwad(const fs::path& folder) {
    fs::create_directories(folder);
    std::ofstream(folder / "doom2.wad", std::ios::binary)
        << zeph::levels::wadOf("IWAD", {{"MAP01", ""}, {"THINGS", ""}});
}

long long stampIn(const fs::path& file) {
    std::ifstream in(file);
    long long ns = 0;
    in >> ns;
    return ns;
}

// One launch: the picks made, the clock read as the last key goes, the port's start awaited.
double launchOnce(const fs::path& folder, const fs::path& data) {
    const fs::path stamp = folder / "stamp";
    fs::remove(stamp);
    PtySession run({ZEPH_RUN_BINARY}, folder,
                   environmentWith({"TERM=xterm-256color", "NO_COLOR=1", "DISPLAY=:0", "WAYLAND_DISPLAY=",
                                    "XDG_DATA_HOME=" + data.string(), "DOOMWADDIR=" + (folder / "iwads").string(),
                                    "ZEPH_BENCH_STAMP=" + stamp.string()}));
    run.waitFor("EXECUTE MARKED OPTION");
    run.send(kDown + kDown + kDown + "\r");
    run.waitFor("COMBINATION");
    run.send(kDown + "\r");
    run.waitFor("Mission Description");
    // The collection has no music or sound to offer, so the pick is the last key.
    const auto pressed = Clock::now();
    run.send("\r");
    for (int k = 0; k < 1000 && !fs::exists(stamp); ++k) run.waitFor("", 10, 10);
    const long long started = stampIn(stamp);
    const long long from = std::chrono::duration_cast<std::chrono::nanoseconds>(pressed.time_since_epoch()).count();
    return started > 0 ? static_cast<double>(started - from) / 1e6 : -1;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/zeph-native-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::copy_file(fs::path(ZEPH_DEMO) / "DRIVES.DAT", folder / "DRIVES.DAT");
    writeCatalogue(folder / "DOOM2A-C.DAT");
    writeMission(folder / "cd");
    writeIwad(folder / "iwads");
    std::ofstream(folder / "zeph-run.conf") << "cdrom = cd\ndoom_port = " << PORT_STUB << "\n";
    const fs::path data = folder / "data", empty = folder / "unzipped";
    const fs::path archive = folder / "cd" / "DOOM2" / "WADS-A-C" / "BIG.ZIP";
    std::vector<double> launch, floor;
    for (int run = 0; run < 7; ++run) {
        fs::remove_all(empty);
        fs::create_directories(empty);
        floor.push_back(timeCommand({"unzip", "-o", "-qq", archive.string(), "BIG.WAD", "-d", empty.string()}, folder));
        launch.push_back(launchOnce(folder, data));
    }
    std::printf("a 4 MB DOOM II mission, 10,000 lines:\n");
    std::printf("  last key to the port started %8.1f ms   unzip -o %8.1f ms   ratio %.2f (target 1.2)\n",
                median(launch), median(floor), median(launch) / median(floor));
    fs::remove_all(folder);
    return 0;
}
