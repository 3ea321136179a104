// A DOOM catalogue of 1,000,000 and 4,000,000 lines in the full format (about 240 bytes a line),
// shown by zeph on a pseudo-terminal of 80 x 25 and measured beside its floor in the same run:
//  - Enter on the letter group to the last byte of the list screen, beside `wc -l` on the same
//    file, on all processors and on 2 and 1 of them; the peak private memory meanwhile;
//  - Enter on a line (the mark) to the last byte of the next question, beside a C program's
//    write, fsync and rename of the same bytes;
//  - the bytes a Down sends inside the page and when it scrolls, in colour and with NO_COLOR.
//
//   bench_catalogue [--lines N ...]
// ZEPH_BENCH_BINARY names another zeph to measure (an older build, say).
#include <cstring>

#include "pty_session.hpp"

namespace {

using namespace bench;

const std::string kDown = "\033[B";

std::string zephBinary() {
    const char* other = std::getenv("ZEPH_BENCH_BINARY");
    return other != nullptr ? other : ZEPH_BINARY;
}

std::string padded(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

void writeCatalogue(const fs::path& path, int lines) {
    static const char* kWords[] = {"flooded", "techbase", "gothic",  "castle",  "lava", "canyon", "crypt", "arena",
                                   "imps",    "secret",   "outpost", "reactor", "moon", "hangar", "sewer", "temple"};
    std::ofstream out(path, std::ios::binary);
    std::string line;
    for (int i = 1; i <= lines; ++i) {
        std::string description = "MISSION " + std::to_string(i) + " -";
        for (int w = 0; description.size() < 60 + static_cast<std::size_t>(i % 20); ++w) {
            description += std::string(" ") + kWords[(i * 7 + w * 3) % 16];
        }
        line = padded("M" + std::to_string(i) + ".ZIP", 12) + (i % 11 == 0 ? '*' : ' ') + ' ' +
            padded(description, 84) + "  ";
        for (int k = 1; k <= 10; ++k)
            line += padded("F" + std::to_string(k) + "_" + std::to_string(i % 1000) + ".WAD", 12) + "  ";
        line += "\r\n";
        out << line;
    }
}

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The floor of a mark: the same bytes, already in memory, written, flushed and renamed over.
double timeFloorRewrite(const fs::path& file, const std::string& bytes) {
    const fs::path scratch = file.string() + ".floor";
    const auto start = Clock::now();
    const int out = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(out, bytes.data() + done, std::min<std::size_t>(bytes.size() - done, 1 << 20));
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    fsync(out);
    close(out);
    rename(scratch.c_str(), file.c_str());
    const int dir = open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    fsync(dir);
    close(dir);
    return msBetween(start, Clock::now());
}

// zeph at the letter-group menu of DOOM, ready for Enter on A-C.
class AtLetterGroups {
public:
    AtLetterGroups(const fs::path& folder, bool colour)
        : session({zephBinary()}, folder,
                  environmentWith({"TERM=xterm-256color", colour ? "NO_COLOR=" : "NO_COLOR=1"})) {
        if (colour) {
            session.waitFor("HIT ANY OTHER KEY");
            session.send("\r");
            session.waitFor("Change Help");
            session.send("\r");
        }
        session.waitFor("EXECUTE MARKED OPTION");
        session.send(kDown + kDown + "\r");
        session.waitFor("COMBINATION");
        session.send(kDown);
        session.waitFor("");
    }
    PtySession session;
};

struct ListFigures {
    double loadMs = 0;
    long peakAnonKb = 0, peakRssKb = 0;
    std::size_t downInPage = 0, downScrolling = 0;
    double markMs = 0;
};

ListFigures showList(const fs::path& folder, bool colour, bool mark) {
    AtLetterGroups zeph(folder, colour);
    ListFigures f;
    const auto start = Clock::now();
    zeph.session.send("\r");
    const PtySession::Screen list = zeph.session.waitFor("Mission Description", 40, 120000, true);
    f.loadMs = msBetween(start, list.last);
    f.peakAnonKb = list.peakAnonKb;
    f.peakRssKb = statusKb(zeph.session.pid(), "VmHWM:");
    zeph.session.send(kDown);
    f.downInPage = zeph.session.waitFor("").bytes;
    for (int i = 0; i < 12; ++i) {
        zeph.session.send(kDown);
        zeph.session.waitFor("", 20);
    }
    zeph.session.send(kDown);
    const PtySession::Screen scrolled = zeph.session.waitFor("");
    f.downScrolling = scrolled.bytes;
    if (std::getenv("ZEPH_BENCH_SHOW_BYTES") != nullptr) std::fprintf(stderr, "%s\n", scrolled.text.c_str());
    if (mark) {
        const auto marking = Clock::now();
        zeph.session.send("\r");
        f.markMs = msBetween(marking, zeph.session.waitFor("new music", 40, 120000).last);
    }
    return f;
}

void measureLoad(const fs::path& folder, const fs::path& file, int lines, int processors, int runs) {
    const Processors only(processors);
    std::vector<double> wc, load;
    ListFigures last;
    for (int run = 0; run < runs; ++run) {
        wc.push_back(timeCommand({"wc", "-l", file.string()}, folder));
        last = showList(folder, true, false);
        load.push_back(last.loadMs);
    }
    std::printf("  %d processor(s): list on screen %8.1f ms   wc -l %8.1f ms   ratio %.2f (goal 1.0 with 4 or more)\n",
                Processors::count(), median(load), median(wc), median(load) / median(wc));
    if (processors == 0) {
        std::printf("  peak private memory (RssAnon) showing the list: %.1f MB; peak resident %.1f MB (goal %d MB)\n",
                    static_cast<double>(last.peakAnonKb) / 1024, static_cast<double>(last.peakRssKb) / 1024,
                    lines <= 1000000 ? 16 : 60);
    }
}

void measureMark(const fs::path& folder, const fs::path& file, int runs) {
    std::vector<double> floor, mark;
    for (int run = 0; run < runs; ++run) {
        const std::string bytes = readWhole(file);
        floor.push_back(timeFloorRewrite(file, bytes));
        mark.push_back(showList(folder, true, true).markMs);
    }
    std::printf("  mark to the next screen %8.1f ms   C write-fsync-rename %8.1f ms   ratio %.2f (goal 1.0)\n",
                median(mark), median(floor), median(mark) / median(floor));
}

void measureBytes(const fs::path& folder) {
    for (const bool colour : {true, false}) {
        const ListFigures f = showList(folder, colour, false);
        std::printf("  bytes per Down (%s): inside the page %zu, scrolling %zu (goals 190 and 230)\n",
                    colour ? "xterm-256color" : "NO_COLOR", f.downInPage, f.downScrolling);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--lines") == 0) sizes.push_back(std::atoi(argv[i + 1]));
    }
    if (sizes.empty()) sizes = {1000000, 4000000};
    char pattern[] = "/tmp/zeph-catalogue-bench-XXXXXX";
    const fs::path folder = mkdtemp(pattern);
    fs::copy_file(fs::path(ZEPH_DEMO) / "DRIVES.DAT", folder / "DRIVES.DAT");
    for (int lines : sizes) {
        const fs::path file = folder / "DOOMA-C.DAT";
        writeCatalogue(file, lines);
        std::printf("%d lines (%.0f MB), %d processors here:\n", lines, static_cast<double>(fs::file_size(file)) / 1e6,
                    Processors::count());
        timeCommand({"wc", "-l", file.string()}, folder);  // the file in the page cache for both
        const int runs = lines > 1000000 ? 3 : 5;
        measureLoad(folder, file, lines, 0, runs);
        if (lines == sizes.front()) {
            measureLoad(folder, file, lines, 2, runs);
            measureLoad(folder, file, lines, 1, runs);
        }
        measureMark(folder, file, runs);
        if (lines == sizes.front()) measureBytes(folder);
        std::fflush(stdout);
    }
    fs::remove_all(folder);
    return 0;
}
