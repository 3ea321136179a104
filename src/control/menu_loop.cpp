#include "control/menu_loop.hpp"

#include "shell/cd_drive_dialog.hpp"
#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "shell/menu_screens.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

void putMarker(Context& ctx, const MenuScreen& screen, const std::string& text) {
    moveCursor(ctx, screen.firstEntryRow - 1 + selectionOf(ctx.state, screen), screen.entryColumn - 2);
    writeText(ctx, text);
}

void moveMarker(Context& ctx, const MenuScreen& screen, int step) {
    State& s = ctx.state;
    putMarker(ctx, screen, " ");
    int& selection = selectionOf(s, screen);
    selection += step;
    const int count = static_cast<int>(screen.entries.size());
    if (selection < 1) selection = count;
    if (selection > count) selection = 1;
    putMarker(ctx, screen, s.menuMarker);
}

// What a key in a menu leads to.
enum class MenuStep { Stay, Repaint, Choose, Escape, Space };
using MenuAction = MenuStep (*)(Context&, const MenuScreen&);

MenuStep showMenuHelp(Context& ctx, const MenuScreen& screen) {
    showHelpPage(ctx, helpPageOf(ctx.state, screen));
    return MenuStep::Repaint;
}

MenuStep markerUp(Context& ctx, const MenuScreen& screen) {
    moveMarker(ctx, screen, -1);
    return MenuStep::Stay;
}

MenuStep markerDown(Context& ctx, const MenuScreen& screen) {
    moveMarker(ctx, screen, +1);
    return MenuStep::Stay;
}

MenuStep choose(Context&, const MenuScreen&) { return MenuStep::Choose; }

MenuStep backOutBySpace(Context& ctx, const MenuScreen&) {
    // Leaving the set-up menu by Space asks for the CD drive first; leaving it by Escape does not.
    if (ctx.state.currentMenu == HelpContext::SetupMenu) askCdDrive(ctx);
    return MenuStep::Space;
}

// Both ends of the code range are included, so a single key is written with the same code twice.
struct MenuKey {
    int firstCode, lastCode;
    MenuAction action;
};

// Matched by keyCode, the key string's last character: an ordinary character with the same code
// does the same (a semicolon is F1).
constexpr MenuKey kMenuKeys[] = {
    {static_cast<int>(ScanCode::F1), static_cast<int>(ScanCode::F8), showMenuHelp},
    {static_cast<int>(ScanCode::Up), static_cast<int>(ScanCode::Up), markerUp},
    {static_cast<int>(ScanCode::Down), static_cast<int>(ScanCode::Down), markerDown},
    {kSpace, kSpace, backOutBySpace},
    {kEnter, kEnter, choose},
};

MenuStep menuKey(Context& ctx, const MenuScreen& screen, const std::string& key) {
    const int code = keyCode(key);
    for (const MenuKey& k : kMenuKeys) {
        if (code >= k.firstCode && code <= k.lastCode) return k.action(ctx, screen);
    }
    if (keyFirst(key) == kEscape) return MenuStep::Escape;
    return MenuStep::Stay;
}

}  // namespace

BackOut runMenu(Context& ctx, const MenuScreen& screen) {
    State& s = ctx.state;
    // Must be set before the marker is drawn, since selectionOf picks its slot through
    // currentMenu.
    s.currentMenu = screen.context;
    for (;;) {
        // Repaint is the one step that neither stays in the inner loop nor returns, so after help
        // control comes back here and the menu is drawn afresh.
        paintMenuScreen(ctx, screen);
        putMarker(ctx, screen, s.menuMarker);
        setColours(ctx, s.screenFore, s.screenBack);
        MenuStep step = MenuStep::Stay;
        while (step == MenuStep::Stay) step = menuKey(ctx, screen, readKey(ctx));
        if (step == MenuStep::Choose) return BackOut::None;
        if (step == MenuStep::Escape) return BackOut::Escape;
        if (step == MenuStep::Space) return BackOut::Space;
    }
}

const MenuEntry& highlightedEntry(const State& s, const MenuScreen& screen) {
    return screen.entries.at(static_cast<std::size_t>(selectionOf(s, screen) - 1));
}

}  // namespace zeph
