#include "shell/welcome.hpp"

#include "shell/menu_frames.hpp"

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"
#include "utility/screen.hpp"

namespace zeph {
namespace {

// A screen attribute holds the background times 16 plus the text colour: 7 * 16 + 0.
constexpr int kMonochromePanel = 112;  // black on light grey
// 4 * 16 + 14 in the same form.
constexpr int kStartPanel = 78;        // yellow on red

void stepBackground(int& fore, int& back, int step) {
    do {
        back += step;
        if (back < 0) back = 7;
        if (back > 7) back = 0;
    } while (!readableColours(fore, back));
}

void stepText(int& fore, int& back, int step) {
    do {
        fore += step;
        if (fore < 0) fore = 15;
        if (fore > 15) fore = 0;
    } while (!readableColours(fore, back));
}

// Steps the pair for an arrow key; false for any other key.
bool stepColours(int code, int& fore, int& back) {
    switch (code) {
    case static_cast<int>(ScanCode::Up): stepBackground(fore, back, -1); return true;
    case static_cast<int>(ScanCode::Down): stepBackground(fore, back, +1); return true;
    case static_cast<int>(ScanCode::Left): stepText(fore, back, -1); return true;
    case static_cast<int>(ScanCode::Right): stepText(fore, back, +1); return true;
    default: return false;
    }
}

void paintWelcomeText(Context& ctx) {
    const PlacedText texts[] = {
        {5, 18, "WELCOME TO VERSION 1.0 OF THE 3D GAMES", true},
        {6, 17, "LOADER FOR DOOM, DOOM2, HERETIC, DARK FORCES,", true},
        {7, 19, "WOLFENSTEIN, SPEAR OF DESTINY, AND DESCENT", true},
        {8, 15, menuFrame(50).rule, true},
        {9, 23, "THIS LOADER PROGRAM WAS WRITTEN BY", true},
        {10, 19, "M. HALVERSON AND THE ZEPH CREW, BRELLIX", true},
        {11, 30, "ST. PAUL, MINNESOTA", true},
        {12, 15, menuFrame(50).rule, true},
        {13, 18, "THIS PROGRAM WILL LOAD MANY OF THE EXTERNAL", true},
        {14, 19, "ADD ON FILES FOR SINGLE PLAY ONLY.  IT IS", true},
        {15, 19, "NOT INTENDED AS A FULL FRONT END SHELL FOR", true},
        {16, 19, "ALL OF THESE PROGRAMS, JUST A QUICK START", true},
        {17, 20, "UTILITY TO ASSIST THE USER PLAYING FILES", true},
        {18, 18, "FOUND ON THIS CD-ROM.  HELP FILES AVAILABLE", true},
        {19, 20, "IN THIS PROGRAM WILL EXPLAIN MUCH MORE.", true},
        {20, 15, menuFrame(50).rule, true},
        {21, 24, "USE CURSOR KEYS TO ADJUST COLOR", true},
        {22, 25, "HIT ANY OTHER KEY TO CONTINUE", true},
    };
    for (const PlacedText& t : texts) moveAndWrite(ctx, t.row, t.column, t.text, t.lineEnd);
}

void paintWelcomeScreen(Context& ctx) {
    State& s = ctx.state;
    setColours(ctx, s.screenFore, s.screenBack);
    clearScreen(ctx);
    drawBox(ctx.screen, 4, 15, 23, 64, 1, packColour(s.screenFore, s.screenBack));
    paintWelcomeText(ctx);
}

void chooseScreenColours(Context& ctx) {
    State& s = ctx.state;
    // Paints before the first key is read and again after each step, so the whole screen shows the
    // new pair. The key that ends the loop is used up here.
    do {
        paintWelcomeScreen(ctx);
    } while (stepColours(keyCode(readKey(ctx)), s.screenFore, s.screenBack));
}

// How the sample panel leaves the panels drawn: plain, framed.
void takePanelLook(State& s) {
    s.panelEffect = 0;
    s.panelFrame = 1;
}

void paintPanelSample(Context& ctx) {
    takePanelLook(ctx.state);
    drawPanel(ctx, {11, 10, 14, 68, "Change Help Screen Colors"});
    moveAndWrite(ctx, 12, 12, "USE CURSOR KEYS TO CHANGE TEXT AND BACKGROUND COLORS OF", true);
    moveAndWrite(ctx, 13, 12, "THIS HELP SCREEN SO YOU CAN MORE EASILY READ THESE.", true);
}

void choosePanelColours(Context& ctx) {
    State& s = ctx.state;
    for (;;) {
        paintPanelSample(ctx);
        int fore = 0, back = 0;
        // The pair is kept packed in State, so it is unpacked for the step and packed again only
        // after an arrow key; any other key leaves panelAttr as it was.
        unpackColour(s.panelAttr, fore, back);
        if (!stepColours(keyCode(readKey(ctx)), fore, back)) return;
        s.panelAttr = packColour(fore, back);
    }
}

}  // namespace

void takeWelcomeColours(Context& ctx, const WelcomeColours& colours) {
    State& s = ctx.state;
    s.screenFore = colours.screenFore;
    s.screenBack = colours.screenBack;
    s.panelAttr = packColour(colours.panelFore, colours.panelBack);
    // A monochrome display's panels keep their blank frame, as after its welcome.
    if (detectDisplay(ctx.device) % 2 != 0) takePanelLook(s);
}

std::optional<WelcomeColours> chosenColours(const State& s) {
    WelcomeColours colours{s.screenFore, s.screenBack, 0, 0};
    unpackColour(s.panelAttr, colours.panelFore, colours.panelBack);
    if (!readableColours(colours.screenFore, colours.screenBack) ||
        !readableColours(colours.panelFore, colours.panelBack))
        return std::nullopt;
    return colours;
}

void showWelcome(Context& ctx) {
    State& s = ctx.state;
    // An even display number counts as monochrome: no welcome text is painted and no key awaited.
    if (detectDisplay(ctx.device) % 2 == 0) {
        s.screenFore = 7;
        s.screenBack = 0;
        s.panelAttr = kMonochromePanel;
        return;
    }
    s.panelAttr = kStartPanel;
    // The screen colours come first, so the sample panel is then judged on top of the welcome
    // screen in its final colours.
    chooseScreenColours(ctx);
    choosePanelColours(ctx);
}

}  // namespace zeph
