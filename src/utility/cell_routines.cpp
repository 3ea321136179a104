/*
 * Draws frames and text into a Screen cell by cell, and scrolls or recolours rectangles of it.
 * drawBox and drawWindow choose a set of border characters and share drawFrame, which paints the
 * border and blanks the inside. The edges given belong to the rectangle, and attributes arrive as
 * int and are cut to a byte. An opening window shows its steps on the device; otherwise the cells
 * change and showing them is left to the caller.
 */
#include "utility/cell_routines.hpp"

#include <algorithm>
#include <array>

namespace zeph {
namespace {

struct FrameChars {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right;
};

FrameChars frameFor(int style) {
    switch (style) {
    case 1: return {201, 187, 200, 188, 205, 205, 186, 186};
    case 2: return {213, 184, 212, 190, 205, 205, 179, 179};
    case 3: return {218, 191, 192, 217, 196, 196, 179, 179};
    case 4: return {214, 183, 211, 189, 196, 196, 186, 186};
    case 5: return {220, 220, 223, 223, 220, 223, 221, 222};
    case 6: return {219, 219, 219, 219, 219, 219, 219, 219};
    case 7: return {176, 176, 176, 176, 176, 176, 176, 176};
    case 8: return {177, 177, 177, 177, 177, 177, 177, 177};
    case 9: return {178, 178, 178, 178, 178, 178, 178, 178};
    // A style outside 1 to 9 gives a border of blanks, so the box still clears its rectangle.
    default: return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    }
}

void drawFrame(Screen& screen, int top, int left, int bottom, int right, const FrameChars& f, std::uint8_t attr) {
    for (int row = top + 1; row < bottom; ++row) {
        for (int column = left + 1; column < right; ++column) screen.put(row, column, ' ', attr);
        screen.put(row, left, f.left, attr);
        screen.put(row, right, f.right, attr);
    }
    for (int column = left + 1; column < right; ++column) {
        screen.put(top, column, f.top, attr);
        screen.put(bottom, column, f.bottom, attr);
    }
    // The loops above leave the corners out. In a frame one row high, the bottom border replaces
    // the top one.
    screen.put(top, left, f.topLeft, attr);
    screen.put(top, right, f.topRight, attr);
    screen.put(bottom, left, f.bottomLeft, attr);
    screen.put(bottom, right, f.bottomRight, attr);
}

FrameChars windowFrameFor(int frameSet) {
    // Windows share the first four box styles; 6 to 9, filled borders in drawBox, come out blank
    // here.
    if (frameSet >= 1 && frameSet <= 4) return frameFor(frameSet);
    if (frameSet == 5) return {63, 63, 63, 63, 63, 63, 63, 63};
    return frameFor(0);
}

void sweepTone(Device& device) {
    // One falling sweep, each step a short blip.
    for (int frequency = 4000; frequency >= 1500; frequency -= 25) device.tone(frequency, 0.05);
}

}  // namespace

void drawBox(Screen& screen, int top, int left, int bottom, int right, int style, int attr) {
    drawFrame(screen, top, left, bottom, right, frameFor(style), static_cast<std::uint8_t>(attr));
}

void drawWindow(Screen& screen, Device* device, int top, int left, int bottom, int right, int sound, int grow,
                int frameSet, int attr, std::string_view title) {
    const FrameChars frame = windowFrameFor(frameSet);
    const auto packed = static_cast<std::uint8_t>(attr);
    if (sound != 0 && device != nullptr) sweepTone(*device);
    if (grow >= 1 && device != nullptr) {
        // Opens from the top-left corner, 2 rows and 6 columns a step.
        for (int rows = 2, cols = 6; top + rows < bottom || left + cols < right + 1; rows += 2, cols += 6) {
            drawFrame(screen, top, left, std::min(bottom, top + rows), std::min(right + 1, left + cols), frame, packed);
            device->show(screen);
            device->pause(grow - 1);
        }
    }
    drawFrame(screen, top, left, bottom, right + 1, frame, packed);
    const int length = static_cast<int>(title.size());
    // The title and its brackets must fit between the corners, or it is left out whole. With
    // columns 10 to 30, MENU takes the 8 cells 17 to 24 and leaves 6 border cells on either side.
    if (length > 0 && length + 4 < right - left) {
        const int offset = (right - left - length - 4) / 2 + 1;
        const std::string shown = "[ " + std::string(title) + " ]";
        for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
            screen.put(top, left + offset + i, static_cast<std::uint8_t>(shown[static_cast<std::size_t>(i)]), packed);
        }
    }
}

void paintAttribute(Screen& screen, int top, int left, int bottom, int right, int attr) {
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            screen.putAttr(row, column, static_cast<std::uint8_t>(attr));
        }
    }
}

void printAt(Screen& screen, std::string_view text, int row, int column, int attr) {
    screen.putLinear(row, column, text, static_cast<std::uint8_t>(attr));
}

void printDown(Screen& screen, std::string_view text, int row, int column, int attr) {
    for (char c : text) screen.put(row++, column, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(attr));
}

namespace {

void blankRow(Screen& screen, int row, int left, int right, std::uint8_t attr) {
    for (int column = left; column <= right; ++column) screen.put(row, column, ' ', attr);
}

void copyRow(Screen& screen, int from, int to, int left, int right) {
    for (int column = left; column <= right; ++column) {
        const Cell c = screen.cell(from, column);
        screen.put(to, column, c.ch, c.attr);
    }
}

}  // namespace

void scrollUp(Screen& screen, int top, int left, int bottom, int right, int attr, int lines) {
    const auto packed = static_cast<std::uint8_t>(attr);
    const int height = bottom - top + 1;
    // Zero, a negative count or the full height clears the rectangle: the copy loop then finds no
    // row to move.
    if (lines <= 0 || lines >= height) lines = height;
    // Goes downwards so that a row is read before it is overwritten. For rows 5 to 9 and 2 lines,
    // rows 7, 8 and 9 move to 5, 6 and 7, then 8 and 9 are blanked.
    for (int row = top; row + lines <= bottom; ++row) copyRow(screen, row + lines, row, left, right);
    for (int row = bottom - lines + 1; row <= bottom; ++row) blankRow(screen, row, left, right, packed);
}

void scrollDown(Screen& screen, int top, int left, int bottom, int right, int attr, int lines) {
    const auto packed = static_cast<std::uint8_t>(attr);
    const int height = bottom - top + 1;
    if (lines <= 0 || lines >= height) lines = height;
    // Goes upwards for the same reason: rows 7, 6 and 5 move to 9, 8 and 7, then 5 and 6 are
    // blanked.
    for (int row = bottom; row - lines >= top; --row) copyRow(screen, row - lines, row, left, right);
    for (int row = top; row < top + lines; ++row) blankRow(screen, row, left, right, packed);
}

int detectDisplay(Device& device) { return device.hasColour() ? 9 : 8; }

void beep(Device& device, int frequency, double ticks) {
    // A frequency of 18 or less, or a duration not above zero, never reaches the device.
    if (frequency < 19 || ticks <= 0) return;
    device.tone(frequency, ticks);
}

}  // namespace zeph
