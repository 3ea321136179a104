// A mission's details opened on a pseudo-terminal of 80 x 25: Right on the line, whose record
// holds a 256 KB text and a drawing (Freedoom's MAP01 when the system has it), to the last byte
// of the details screen; beside `less` showing the same text's first screen, from its start to
// its last byte, in the same run. Both with xterm-256color.
//
//   bench_details_screen [--runs N]
// ZEPH_BENCH_BINARY names another zeph to measure (an older build, say).
#include <cstring>

#include "pty_session.hpp"
#include "utility/catalogue_line.hpp"
#include "utility/map_drawing.hpp"
#include "utility/mission_details.hpp"
#include "utility/wad_maps.hpp"

namespace {

using namespace bench;

const std::string kRight = "\033[C", kDown = "\033[B", kEscape = "\033";
constexpr double kGoal = 1.2;

std::string zephBinary() {
    const char* other = std::getenv("ZEPH_BENCH_BINARY");
    return other != nullptr ? other : ZEPH_BINARY;
}

std::string levelText() {
    std::string text;
    for (int k = 1; text.size() < zeph::kMostDetailsText; ++k)
        text += "Line " + std::to_string(k) + " of a long story of the level, its making and its secrets.\r\n";
    text.resize(zeph::kMostDetailsText);
    return text;
}

std::optional<zeph::MapDrawing> drawing() {
    const zeph::FileBytes wad("/usr/share/games/doom/freedoom2.wad");
    if (!wad.isOpen()) return std::nullopt;
    const std::optional<zeph::MapGeometry> map = zeph::mapGeometry(wad, zeph::wadDirectory(wad), "MAP01");
    if (!map) return std::nullopt;
    return zeph::drawMap(*map);
}

// A catalogue of three missions, the first with the big text, and its details beside it.
void writeCollection(const fs::path& folder, const std::string& text) {
    std::ofstream catalogue(folder / "DOOMA-C.DAT", std::ios::binary);
    std::vector<zeph::DetailsEntry> entries;
    for (int k = 1; k <= 3; ++k) {
        const std::string archive = "M" + std::to_string(k) + ".ZIP";
        catalogue << zeph::missionLine(archive, ' ', "MISSION " + std::to_string(k) + " - a map",
                                       {"M" + std::to_string(k) + ".WAD"})
                  << "\r\n";
        zeph::MissionDetails d;
        d.fields = {{"Title", "Mission " + std::to_string(k)}, {"Author", "Someone"}};
        d.wads = {{"M" + std::to_string(k) + ".WAD", {"MAP01", "MAP02"}}};
        d.text = k == 1 ? text : "A short text.\r\n";
        d.drawing = drawing();
        entries.push_back({archive, d});
    }
    zeph::writeDetailsFile(folder / "DOOMA-C.ZDT", entries);
}

// zeph on the first line of DOOM's A-C list.
class AtTheList {
public:
    explicit AtTheList(const fs::path& folder)
        : session({zephBinary()}, folder, environmentWith({"TERM=xterm-256color", "NO_COLOR="})) {
        session.waitFor("HIT ANY OTHER KEY");
        session.send("\r");
        session.waitFor("Change Help");
        session.send("\r");
        session.waitFor("EXECUTE MARKED OPTION");
        session.send(kDown + kDown + "\r");
        session.waitFor("COMBINATION");
        session.send(kDown + "\r");
        session.waitFor("Mission Description");
    }
    PtySession session;
};

// Right to the last byte of the details screen, then back to the list for the next run.
std::vector<double> timeDetails(const fs::path& folder, int runs) {
    AtTheList zeph(folder);
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto start = Clock::now();
        zeph.session.send(kRight);
        const PtySession::Screen shown = zeph.session.waitFor("PgUp PgDn scroll");
        if (!shown.seen) std::fprintf(stderr, "the details screen did not come\n");
        times.push_back(msBetween(start, shown.last));
        zeph.session.send(kEscape);
        zeph.session.waitFor("Mission Description", 100);
    }
    return times;
}

std::vector<double> timeLess(const fs::path& folder, int runs) {
    std::vector<double> times;
    const std::vector<std::string> env =
        environmentWith({"TERM=xterm-256color", "LESS=", "LESSOPEN=", "LESSCLOSE=", "LESSHISTFILE=-"});
    for (int run = 0; run < runs; ++run) {
        PtySession less({"less", "text.txt"}, folder, env);
        const PtySession::Screen shown = less.waitFor("");
        times.push_back(msBetween(less.started(), shown.last));
    }
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 21;
    if (argc == 3 && std::strcmp(argv[1], "--runs") == 0) runs = std::max(1, std::atoi(argv[2]));
    char pattern[] = "/tmp/zeph-details-screen-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::copy_file(fs::path(ZEPH_DEMO) / "DRIVES.DAT", folder / "DRIVES.DAT");
    const std::string text = levelText();
    std::ofstream(folder / "text.txt", std::ios::binary) << text;
    writeCollection(folder, text);
    const double details = median(timeDetails(folder, runs));
    const double less = median(timeLess(folder, runs));
    std::printf("details of a mission with a 256 KB text, on a pty, median of %d:\n", runs);
    std::printf("  Right to the last byte %7.2f ms   less's first screen %7.2f ms   ratio %.2f (goal at most %.1f)\n",
                details, less, details / less, kGoal);
    fs::remove_all(folder);
    return 0;
}
