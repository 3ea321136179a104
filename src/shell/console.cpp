/*
 * Forwards drawing to the context's screen and key requests to its device. It keeps no state of
 * its own: panel looks come from the shared State.
 */
#include "shell/console.hpp"

#include "utility/cell_routines.hpp"

namespace zeph {

void clearScreen(Context& ctx) { ctx.screen.clear(); }

void setColours(Context& ctx, int fore, int back) { ctx.screen.setColours(fore, back); }

void moveCursor(Context& ctx, int row, int column) { ctx.screen.moveCursor(row, column); }

void writeText(Context& ctx, std::string_view text) { ctx.screen.writeText(text); }

void writeLine(Context& ctx, std::string_view text) { ctx.screen.writeLine(text); }

std::string pollKey(Context& ctx) { return ctx.device.pollKey(); }

std::string readKey(Context& ctx) {
    for (;;) {
        // The device may hand back an empty string, so the wait is repeated; callers can rely on a
        // key that is not empty.
        std::string key = ctx.device.waitKey(ctx.screen);
        if (!key.empty()) return key;
    }
}

void waitKey(Context& ctx) { readKey(ctx); }

void drawPanel(Context& ctx, const PanelPlace& place) {
    const State& s = ctx.state;
    drawWindow(ctx.screen, &ctx.device, place.top, place.left, place.bottom, place.right, s.panelEffect, s.panelEffect,
               s.panelFrame, s.panelAttr, place.title);
    // The screen's current colours are replaced and not put back, so a caller that wants its own
    // again must set them afterwards.
    int fore = 0, back = 0;
    unpackColour(s.panelAttr, fore, back);
    setColours(ctx, fore, back);
}

void moveAndWrite(Context& ctx, int row, int column, std::string_view text, bool lineEnd) {
    moveCursor(ctx, row, column);
    if (lineEnd) {
        writeLine(ctx, text);
    } else {
        writeText(ctx, text);
    }
}

}  // namespace zeph
