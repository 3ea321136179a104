// zeph-write-details FILE ARCHIVE TITLE TEXT: a file of details with one record, for the line of
// ARCHIVE: its title, the text of the file TEXT and the drawing of a square room. The end-to-end
// tests give a collection details this way whatever its builder wrote.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>

#include "utility/map_drawing.hpp"
#include "utility/mission_details.hpp"

namespace {

std::string word(int value) {
    const auto bits = static_cast<unsigned>(value) & 0xFFFF;
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8)};
}

// Four one-sided walls around the player's start.
zeph::MapDrawing squareRoom() {
    std::string vertexes, linedefs;
    for (const int corner : {0, 1, 2, 3}) {
        vertexes += word(corner == 0 || corner == 3 ? -128 : 128) + word(corner < 2 ? -128 : 128);
        linedefs += word(corner) + word((corner + 1) % 4) + std::string(6, '\0') + word(0) + word(0xFFFF);
    }
    return zeph::drawMap(word(0) + word(0) + word(90) + word(1) + word(7), linedefs, vertexes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zeph-write-details FILE ARCHIVE TITLE TEXT\n");
        return 2;
    }
    try {
        std::ifstream in(argv[4], std::ios::binary);
        zeph::MissionDetails details;
        details.fields = {{"Title", argv[3]}, {"Author", "The end-to-end tests"}};
        details.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        details.wads = {{"ROOM.WAD", {"MAP01"}}};
        details.drawing = squareRoom();
        zeph::writeDetailsFile(argv[1], {{argv[2], details}});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeph-write-details: %s\n", e.what());
        return 1;
    }
    return 0;
}
