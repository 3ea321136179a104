#include "control/menu_loop.hpp"

#include "shell/cd_drive_dialog.hpp"
#include "shell/console.hpp"
#include "shell/help_viewer.hpp"
#include "shell/menu_screens.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

int& selectionOf(State& s) { return s.menuSelection[static_cast<std::size_t>(contextNumber(s.currentMenu))]; }

void putMarker(Context& ctx, const MenuRequest& request, const std::string& text) {
    moveCursor(ctx, selectionOf(ctx.state) + request.markerRowOffset, request.markerColumn);
    writeText(ctx, text);
}

void moveMarker(Context& ctx, const MenuRequest& request, int step) {
    State& s = ctx.state;
    putMarker(ctx, request, " ");
    int& selection = selectionOf(s);
    selection += step;
    if (selection < 1) selection = request.entryCount;
    if (selection > request.entryCount) selection = 1;
    putMarker(ctx, request, s.menuMarker);
}

// What a key in a menu leads to.
enum class MenuStep { Stay, Repaint, Leave };
using MenuAction = MenuStep (*)(Context&, const MenuRequest&);

MenuStep showMenuHelp(Context& ctx, const MenuRequest&) {
    showHelpUnder(ctx, HelpContext::DoomLists, HelpContext::LetterGroupHelp);
    return MenuStep::Repaint;
}

MenuStep markerUp(Context& ctx, const MenuRequest& request) {
    moveMarker(ctx, request, -1);
    return MenuStep::Stay;
}

MenuStep markerDown(Context& ctx, const MenuRequest& request) {
    moveMarker(ctx, request, +1);
    return MenuStep::Stay;
}

MenuStep choose(Context&, const MenuRequest&) { return MenuStep::Leave; }

MenuStep backOutBySpace(Context& ctx, const MenuRequest&) {
    if (ctx.state.currentMenu == HelpContext::SetupMenu) askCdDrive(ctx);
    ctx.state.backToMain = BackOut::Space;
    return MenuStep::Leave;
}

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

MenuStep menuKey(Context& ctx, const MenuRequest& request, const std::string& key) {
    const int code = keyCode(key);
    for (const MenuKey& k : kMenuKeys) {
        if (code >= k.firstCode && code <= k.lastCode) return k.action(ctx, request);
    }
    if (keyFirst(key) == kEscape) {
        ctx.state.backToMain = BackOut::Escape;
        return MenuStep::Leave;
    }
    return MenuStep::Stay;
}

}  // namespace

void runMenu(Context& ctx, const MenuRequest& request) {
    State& s = ctx.state;
    for (;;) {
        paintMenu(ctx, request.menu);
        putMarker(ctx, request, s.menuMarker);
        setColours(ctx, s.screenFore, s.screenBack);
        s.backToMain = BackOut::None;
        MenuStep step = MenuStep::Stay;
        while (step == MenuStep::Stay) step = menuKey(ctx, request, readKey(ctx));
        if (step == MenuStep::Leave) return;
    }
}

}  // namespace zeph
