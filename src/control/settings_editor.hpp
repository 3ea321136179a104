// The two setup screens on which game directories, the unpacking program and the viewer are
// edited in place.
#pragma once
#include <span>
#include <string>

#include "shell/context.hpp"
#include "shell/menu_screens.hpp"

namespace zeph {

// One settings screen: its slot in editRow (editScreen), the menus that paint its labels and its
// highlighted value alone, the setting each of its rows edits, and its help context.
struct SettingsScreen {
    int editScreen;
    int labelsMenu;
    int valueMenu;
    std::span<const Setting> rows;
    HelpContext helpContext;
};
inline constexpr SettingsScreen kGamePathsScreen{2, 6, 7, kGamePathRows, HelpContext::GamePathsScreen};
inline constexpr SettingsScreen kProgramsScreen{3, 8, 9, kProgramRows, HelpContext::ProgramsScreen};

// Edits the screen until Escape; only Enter changes a setting, in memory. The caller has set
// currentMenu and editScreen to the screen's.
void editSettings(Context& ctx, const SettingsScreen& screen);

}  // namespace zeph
