/*
 * Builds the four lines of each frame on the first call of menuFrame and hands out references that
 * stay valid for the rest of the run.
 */
#include "shell/menu_frames.hpp"

#include <stdexcept>

namespace zeph {
namespace {

constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA', kTeeRight = '\xCC', kTeeLeft = '\xB9';

// The two ends are written over the fill, so they count in the width: 50 gives two end characters
// and 48 of fill. A width of 0 would leave no character to overwrite.
std::string frameLine(int width, char first, char fill, char last) {
    std::string line(static_cast<std::size_t>(width), fill);
    line.front() = first;
    line.back() = last;
    return line;
}

MenuFrame frameOf(int width) {
    return {frameLine(width, kTopLeft, kHorizontal, kTopRight), frameLine(width, kVertical, ' ', kVertical),
            frameLine(width, kTeeRight, kHorizontal, kTeeLeft),
            frameLine(width, kBottomLeft, kHorizontal, kBottomRight)};
}

}  // namespace

const MenuFrame& menuFrame(int width) {
    static const MenuFrame k50 = frameOf(50), k60 = frameOf(60), k66 = frameOf(66);
    switch (width) {
    case 50: return k50;
    case 60: return k60;
    case 66: return k66;
    default: throw std::logic_error("no menu frame of width " + std::to_string(width));
    }
}

}  // namespace zeph
