#include "demo_map.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace zeph::levels {
namespace {

namespace fs = std::filesystem;

// WAD numbers are stored low byte first: 768 is 3 * 256 and becomes the bytes 0 and 3.
std::string le16(int value) {
    const auto v = static_cast<std::uint16_t>(value);
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

// Names fill exactly 8 bytes, with zeros after a short one; a longer one would be cut.
std::string name8(const std::string& name) {
    std::string padded = name;
    padded.resize(8, '\0');
    return padded;
}

struct Textures {
    std::string wall, floor, ceiling;
};

// Room A (0..512 x 0..256) and room B east of it, the line between them the exit (walked over
// once, special 52). Vertices go clockwise round each room, so each line's right side faces in.
Lumps mapLumps(const std::string& map, const Textures& t, int startSpecial) {
    const int vertices[][2] = {{0, 0}, {0, 256}, {512, 256}, {512, 0}, {768, 256}, {768, 0}};
    std::string vertexes;
    for (const auto& v : vertices) vertexes += le16(v[0]) + le16(v[1]);
    std::string sectors;
    for (const int special : {startSpecial, 0}) {
        sectors += le16(0) + le16(128) + name8(t.floor) + name8(t.ceiling) + le16(192) + le16(special) + le16(0);
    }
    std::string sidedefs;
    const auto side = [&](const std::string& middle, int sector) {
        sidedefs += le16(0) + le16(0) + name8("-") + name8("-") + name8(middle) + le16(sector);
        return static_cast<int>(sidedefs.size() / 30 - 1);
    };
    std::string linedefs;
    const auto wall = [&](int from, int to, int sector) {
        linedefs += le16(from) + le16(to) + le16(1) + le16(0) + le16(0) + le16(side(t.wall, sector)) + le16(0xFFFF);
    };
    wall(0, 1, 0);
    wall(1, 2, 0);
    wall(3, 0, 0);
    wall(2, 4, 1);
    wall(4, 5, 1);
    wall(5, 3, 1);
    const int front = side("-", 0), back = side("-", 1);
    linedefs += le16(2) + le16(3) + le16(4) + le16(52) + le16(0) + le16(front) + le16(back);
    // The player's start in room A, facing east, on every skill.
    const std::string things = le16(64) + le16(128) + le16(0) + le16(1) + le16(7);
    return {
        {map, ""},           {"THINGS", things}, {"LINEDEFS", linedefs}, {"SIDEDEFS", sidedefs}, {"VERTEXES", vertexes},
        {"SECTORS", sectors}};
}

// Version 1.9's demo: skill 3 of 5, the map, one player; three seconds of running forward, then
// the end mark.
std::string walkOverTheExit(const std::string& map) {
    // MAP07 gives episode 1 and level 7; E1M3 gives 1 and 3 from its second and fourth characters,
    // so that form needs single digits.
    const bool doom2 = map.rfind("MAP", 0) == 0;
    const int episode = doom2 ? 1 : map[1] - '0';
    const int level = doom2 ? std::stoi(map.substr(3)) : map[3] - '0';
    // Skill counts from 0, so 2 is the third. The five zeros are the game options and the
    // viewpoint, and the last four bytes say which players take part.
    std::string demo = {109, 2, static_cast<char>(episode), static_cast<char>(level), 0, 0, 0, 0, 0, 1, 0, 0, 0};
    // The game runs 35 tics a second, so 105 tics are three seconds. Each takes four bytes:
    // forward, sideways, turn and buttons.
    for (int tic = 0; tic < 105; ++tic) demo += std::string{50, 0, 0, 0};
    demo += '\x80';
    return demo;
}

void runZdbsp(const fs::path& in, const fs::path& out) {
    const std::string input = in.string(), output = out.string();
    // argv holds pointers into input and output, so both strings must outlive the spawn; the null
    // pointer ends the list.
    std::vector<char*> argv = {const_cast<char*>("zdbsp"),       const_cast<char*>("-q"),
                               const_cast<char*>("-o"),          const_cast<char*>(output.c_str()),
                               const_cast<char*>(input.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, "zdbsp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number, with 0 for success, and searches PATH for the
    // program.
    if (started != 0) throw std::runtime_error("zdbsp cannot be run (apt-get install zdbsp): the demo's maps need it");
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("zdbsp could not build the nodes of " + input);
    }
}

}  // namespace

Lumps spriteAndFlatLumps() {
    // An 8 x 8 picture: its size and offsets, each column's start, then one post of 8 pixels.
    std::string picture = le16(8) + le16(8) + le16(4) + le16(8);
    for (int column = 0; column < 8; ++column) {
        const int at = 8 + 8 * 4 + column * 13;
        picture += le16(at) + le16(0);
    }
    for (int column = 0; column < 8; ++column) {
        picture += std::string{0, 8, 0} + std::string(8, '\xB0') + std::string("\0\xFF", 2);
    }
    return {
        {"S_START", ""}, {"BON1A0", picture}, {"S_END", ""}, {"F_START", ""}, {"FLOOR4_8", std::string(4096, '\x70')},
        {"F_END", ""}};
}

Lumps dehackedLump() {
    return {{"DEHACKED",
             "Patch File for DeHackEd v3.0\n\nDoom version = 21\nPatch format = 6\n\n"
             "Misc 0\nInitial Health = 42\nInitial Bullets = 77\n"}};
}

std::string playableWad(const std::string& map, bool heretic, const Lumps& extra, int startSpecial) {
    const Textures textures =
        heretic ? Textures{"GRSTNPB", "FLOOR00", "FLOOR04"} : Textures{"STARTAN3", "FLOOR4_8", "CEIL3_5"};
    Lumps lumps = mapLumps(map, textures, startSpecial);
    lumps.emplace_back(kDemoLump, walkOverTheExit(map));
    lumps.insert(lumps.end(), extra.begin(), extra.end());
    char pattern[] = "/tmp/zeph-demo-map.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) throw std::runtime_error("no scratch folder for the demo's maps");
    const fs::path folder = made;
    std::ofstream(folder / "in.wad", std::ios::binary) << wadOf("PWAD", lumps);
    std::string bytes;
    try {
        runZdbsp(folder / "in.wad", folder / "out.wad");
        std::ifstream in(folder / "out.wad", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (...) {
        fs::remove_all(folder);
        throw;
    }
    fs::remove_all(folder);
    return bytes;
}

}  // namespace zeph::levels
