// The screen routines that write character cells directly: they do not move the cursor, do not
// change the current colours and drop what falls outside the screen.
#pragma once
#include <string>
#include <string_view>

#include "utility/device.hpp"
#include "utility/screen.hpp"

namespace zeph {

void drawBox(Screen& screen, int top, int left, int bottom, int right, int style, int attr);

// A frame on rows top..bottom and columns left..right+1, the title in its top border. A non-zero
// sound sweeps a falling tone first; a non-zero grow opens the window in steps.
void drawWindow(Screen& screen, Device* device, int top, int left, int bottom, int right, int sound, int grow,
                int frameSet, int attr, std::string_view title);

void paintAttribute(Screen& screen, int top, int left, int bottom, int right, int attr);
void printAt(Screen& screen, std::string_view text, int row, int column, int attr);
void printDown(Screen& screen, std::string_view text, int row, int column, int attr);
void scrollUp(Screen& screen, int top, int left, int bottom, int right, int attr, int lines);
void scrollDown(Screen& screen, int top, int left, int bottom, int right, int attr, int lines);

inline ScreenCells saveScreen(const Screen& screen) { return screen.cells(); }
inline void restoreScreen(Screen& screen, const ScreenCells& saved) { screen.setCells(saved); }

// 9 (VGA colour) or 8 (VGA monochrome): callers look only at the parity.
int detectDisplay(Device& device);

void beep(Device& device, int frequency, double ticks);

}  // namespace zeph
