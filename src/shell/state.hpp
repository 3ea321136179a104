// The shared state of the run: one record whose members carry the names used throughout. All
// numbers start at 0 and all strings empty; start-up sets the rest. Lists indexed from 1 have an
// unused element 0.
#pragma once
#include <array>
#include <string>
#include <vector>

namespace zeph {

// What a chosen mission, and for DOOM its music and sounds, asks the launch scripts to do.
struct LaunchRequest {
    int gameNumber = 0;
    std::string gameShortName;
    std::string gameCdDir;
    std::string groupCdDir;
    std::string archiveStem;
    std::array<std::string, 11> extractName{};  // 1..10
    std::string soundStem, soundDir, soundFile;
    std::string musicStem, musicDir, musicFile;
};

struct State {
    // Colours of ordinary screens.
    int screenFore = 0;
    int screenBack = 0;

    // The panel request, filled by a caller and drawn by drawPanel.
    int panelTop = 0, panelLeft = 0, panelBottom = 0, panelRight = 0;
    int panelEffect = 0;
    int panelFrame = 0;
    int panelAttr = 0;
    std::string panelTitle;
    int panelFore = 0, panelBack = 0;

    // Frames of the menu screens.
    std::string frameTop50, frameSide50, frameRule50, frameBottom50;
    std::string frameTop60, frameSide60, frameRule60, frameBottom60;
    std::string frameTop66, frameSide66, frameRule66, frameBottom66;

    // Menus.
    std::array<int, 7> menuSelection{};  // 1..6
    std::string menuMarker;
    int currentMenu = 0;
    int menuEntryCount = 0;
    int backToMain = 0;

    // Drives and directories.
    std::string loggedDrive, loggedDir;
    std::string startDrive, startDir;

    // The ten settings of DRIVES.DAT.
    std::array<std::string, 11> settings{};  // 1..10

    // Keys and errors.
    std::string keyPressed;
    int errorCode = 0;
    int deviceErrorCount = 0;

    // Settings editor.
    int editScreen = 0;
    std::array<int, 14> editRow{};  // 1..13
    std::string editValue;
    int editLabelsMenu = 0;
    int editValueMenu = 0;
    std::vector<std::string> editMacros;

    // Field editor options, set by its caller before each edit.
    int editFore = 0, editBack = 0;
    int editFill = 0;
    int editSound = 0;
    std::string editForbidden;
    // Shown on row editNoteRow when a forbidden character is typed; nothing when empty.
    std::string editForbiddenNote;
    int editNoteRow = 0;
    int editRestrict = 0;
    std::string editAllowed;
    int editMacroMode = 0;

    // Mission choice.
    std::string catalogueFile;
    std::string pickerTitle;
    int chosenLine = 0;
    std::string doomTitle;
    std::string archiveName;
    LaunchRequest launch;
};

}  // namespace zeph
