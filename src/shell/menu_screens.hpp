// The static part of every menu screen and of the two settings screens.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "shell/console.hpp"
#include "shell/context.hpp"
#include "utility/settings.hpp"

namespace zeph {

// What choosing a menu entry does; the main control carries each out.
enum class EntryAction {
    None,  // the caller reads which entry was chosen (the letter groups)
    HelpMenu,
    SetupMenu,
    Missions,  // pick a mission of the entry's game
    Solutions,
    ExitLoader,
    GameHelp,  // the help page of the highlighted help entry
    CdDrive,
    GamePaths,
    ProgramPaths,
};

struct MenuEntry {
    std::string_view text;
    EntryAction action = EntryAction::None;
    int game = -1;  // the game whose settings its batch files use: 1 to 7, 0 the solutions, -1 none
};

// A menu screen as data: the help context it is shown under and its help page, its border, the
// lines above and below its entries, and the entries (one a row, the marker two columns left of
// them).
struct MenuScreen {
    HelpContext context;
    int firstHelpPage;  // the page of its first entry, or of the whole screen
    bool pagePerEntry;  // each entry has a page of its own, in the entries' order
    enum class Border { Frame, Box } border;
    int top, bottom;       // the border's first and last rows
    bool inScreenColours;  // cleared in the screen colours first
    std::vector<PlacedText> above;
    std::string (*headline)(Context& ctx) = nullptr;  // a line made when the screen is painted, or none
    int headlineRow = 0, headlineColumn = 0;
    int firstEntryRow, entryColumn;
    std::vector<MenuEntry> entries;
    std::vector<PlacedText> below;
};

// The main, help, setup and letter-group menus.
const MenuScreen& menuScreen(HelpContext context);
void paintMenuScreen(Context& ctx, const MenuScreen& screen);

// The screen's highlighted entry, from 1: it stays from one showing of the screen to the next.
int& selectionOf(State& s, const MenuScreen& screen);
int selectionOf(const State& s, const MenuScreen& screen);
// The help page for the screen as it stands: its highlighted entry's, or the screen's own.
int helpPageOf(const State& s, const MenuScreen& screen);

// Menu numbers: 1 main, 2 help, 3 setup, 5 letter groups, 6 game paths, 7 the highlighted game
// path alone, 8 unzip program and viewer, 9 the highlighted one of those alone.
void paintMenu(Context& ctx, int menu);

// The settings each settings screen shows and edits, row by row from the top.
inline constexpr std::array<Setting, kGames> kGamePathRows = Setting::gameFolders();
inline constexpr std::array<Setting, 2> kProgramRows = {Setting::unpacker(), Setting::viewer()};

// The widest value the settings screens show: it then ends in column 38 and starts right of the
// frame's left border.
inline constexpr std::size_t kShownValueWidth = 28;

}  // namespace zeph
