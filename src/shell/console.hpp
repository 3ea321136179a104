// The console operations every screen is drawn with, and the framed panel.
#pragma once
#include <string>
#include <string_view>

#include "shell/context.hpp"

namespace zeph {

void clearScreen(Context& ctx);
void setColours(Context& ctx, int fore, int back);
void moveCursor(Context& ctx, int row, int column);
void writeText(Context& ctx, std::string_view text);
void writeLine(Context& ctx, std::string_view text);
// The key string of a key already waiting, or empty; never waits.
std::string pollKey(Context& ctx);
// Shows the screen and waits for the next key string. Waiting blocks in the device: an idle
// program uses no processor time.
std::string readKey(Context& ctx);
// Waits for any key, and takes it.
void waitKey(Context& ctx);

// Where a panel goes and the title in its top border.
struct PanelPlace {
    int top, left, bottom, right;
    std::string title;
};

// Draws a panel in the shared panel effect, frame and colours, and makes its colours current.
void drawPanel(Context& ctx, const PanelPlace& place);

// Texts at fixed places, painted by one loop.
struct PlacedText {
    int row;
    int column;
    std::string_view text;
    bool lineEnd;
};
void moveAndWrite(Context& ctx, int row, int column, std::string_view text, bool lineEnd);

}  // namespace zeph
