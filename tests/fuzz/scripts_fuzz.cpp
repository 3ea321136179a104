// Any settings and catalogue lines through the checks a chain makes and the batch-file writers:
// either they are refused, or every line written is plain DOS: no < > %, no | but the viewer's
// " |MORE", no control bytes, at most 126 characters after a program's name, CR LF endings.
//
// Input: one byte for the game (0 the solutions, 1 to 7 the games), one for the letter group,
// then lines split at LF: ten settings, the mission line, the sound line, the music line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control/catalogue.hpp"
#include "launch/chain_checks.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/line_names.hpp"
#include "launch/solution_script.hpp"
#include "utility/dos_error.hpp"
#include "utility/scripted_device.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path path = [] {
        const fs::path base = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path();
        std::string pattern = (base / "zeph-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return fs::path(pattern);
    }();
    return path;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

struct Game {
    const char* shortName;
    const char* cdDir;
};
constexpr Game kGames[] = {
    {"", ""},           {"DOOM", "DOOM\\"},   {"DOOM2", "DOOM2\\"},    {"TRIAD", "TRIAD\\"}, {"DESCENT", "DESCENT\\"},
    {"WOLF", "WOLF\\"}, {"SPEAR", "SPEAR\\"}, {"HERETIC", "HERETIC\\"}};
constexpr const char* kGroups[] = {"WADS-1-9\\", "WADS-A-C\\", "WADS-V-Z\\", "COMBOS\\"};

void requirePlainLines(const std::string& file, bool viewerPaging) {
    std::size_t start = 0;
    while (start < file.size()) {
        const std::size_t end = file.find("\r\n", start);
        if (end == std::string::npos) std::abort();  // every line ends in CR LF
        std::string line = file.substr(start, end - start);
        start = end + 2;
        if (viewerPaging && line.size() >= 6 && line.compare(line.size() - 6, 6, " |MORE") == 0)
            line.resize(line.size() - 6);
        for (char c : line) {
            const auto code = static_cast<unsigned char>(c);
            if (code < 32 || code == 127 || c == '<' || c == '>' || c == '%' || c == '|') std::abort();
        }
        if (zeph::commandTailLength(line) > zeph::kMostArguments) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int game = data[0] % 8;
    const char* group = kGroups[data[1] % 4];
    std::vector<std::string> parts;
    std::stringstream input(std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    for (std::string part; parts.size() < 13 && std::getline(input, part);) parts.push_back(part.substr(0, 300));
    parts.resize(13);

    for (const char* name : {"PLAYIT.BAT", "RUNME.BAT", "CLEANUP.BAT", "ZEPHARGS.RSP"}) fs::remove(folder() / name);
    zeph::State state;
    zeph::Screen screen;
    zeph::ScriptedDevice device;
    zeph::DosDisk disk(folder(), folder());
    zeph::Context ctx{state, screen, device, disk};
    state.settings = zeph::Settings::fromLines(parts);
    if (zeph::checkChainSettings(state, game)) return 0;

    zeph::LaunchRequest& r = state.launch;
    r.game = game == 0 ? nullptr : &zeph::gameRow(game);
    const bool doom = game == 1 || game == 2;
    try {
        r.line = zeph::readPickedLine(parts[10], game == 0 ? 4 : r.game->lineNames);
        if (game == 0) {
            zeph::checkSolutionLine(ctx, r.line);
            zeph::writeSolutionScript(ctx, r.line);
        } else {
            zeph::checkMissionLine(ctx, r.line);
            if (doom) {
                r.groupCdDir = group;
                r.line.sound = zeph::readAddOnLine(parts[11]);
                r.line.music = zeph::readAddOnLine(parts[12]);
                zeph::checkAddOnNames(r.line.sound);
                zeph::checkAddOnNames(r.line.music);
            }
            r.gameCdDir = kGames[game].cdDir;
            zeph::writeLaunchScripts(ctx, r);
        }
    } catch (const zeph::DosFailure&) {
        return 0;  // refused, with nothing written
    }
    requirePlainLines(readFile(folder() / "PLAYIT.BAT"), game == 0);
    if (game != 0) {
        requirePlainLines(readFile(folder() / "RUNME.BAT"), false);
        requirePlainLines(readFile(folder() / "CLEANUP.BAT"), false);
    }
    return 0;
}
