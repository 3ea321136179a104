// The two setup screens on which game directories, the unpacking program and the viewer are
// edited in place.
#pragma once
#include <string>

#include "shell/context.hpp"

namespace zeph {

// One settings screen: its slot in editRow (editScreen), the menus that paint its labels and its
// highlighted value alone, its rows, the setting its first row edits, and its help context.
struct SettingsScreen {
    int editScreen;
    int labelsMenu;
    int valueMenu;
    int rows;
    int firstSetting;
    HelpContext helpContext;
};
inline constexpr SettingsScreen kGamePathsScreen{2, 6, 7, 7, 1, HelpContext::GamePathsScreen};
inline constexpr SettingsScreen kProgramsScreen{3, 8, 9, 2, 9, HelpContext::ProgramsScreen};

// Edits the screen until Escape; only Enter changes a setting, in memory. The caller has set
// currentMenu and editScreen to the screen's.
void editSettings(Context& ctx, const SettingsScreen& screen);

}  // namespace zeph
