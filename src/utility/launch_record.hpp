// The launch record: what zeph last launched, for zeph-run. zeph writes it beside the batch files
// (before PLAYIT.BAT), zeph-run reads it instead of the batch files, which no program parses.
// It is data from a folder anyone may have written to: every value is checked when it is read.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utility/collection_layout.hpp"
#include "utility/welcome_colours.hpp"

namespace zeph {

// PLAYIT.BAT's one line after zeph's exit entry, which launches nothing; zeph-run prints what it
// echoes.
inline constexpr std::string_view kExitLine = "@ECHO               Brellix";
inline constexpr std::string_view kExitWords = kExitLine.substr(6);

enum class LaunchKind { Mission, Solution };

struct LaunchRecord {
    std::string id;  // new with every launch
    LaunchKind kind = LaunchKind::Mission;
    const GameRow* game = nullptr;  // the game's row, by its short name (DOOM2); none for a solution
    std::string gameFolder;         // its DOS folder, as the settings name it (C:\DOOM2)
    // The archive below the CD root (DOOM2\WADS-A-C\CANYON.ZIP), or a solution's plain file in
    // the collection folder (CHEATS.TXT).
    std::string archive;
    std::vector<std::string> files;  // the line's files, in its order
    std::string soundArchive, soundFile;
    std::string musicArchive, musicFile;
    // The title the line's description begins with (code page 437), for zeph-run to name the
    // mission by; empty when the line has none.
    std::string title;
    // What unpacks the archives, as the setup names it (PKUNZIP -O), and the CD-ROM's DOS root
    // (D:\\), as PLAYIT.BAT uses them. An older zeph's record has neither: it is read with the
    // setup's defaults.
    std::string unpacker;
    std::string cdRoot;
    // The colours chosen at zeph's welcome screen, for zeph to come back in.
    std::optional<WelcomeColours> colours;
};

// A fresh id: the time and the process, so two launches never share one.
std::string newLaunchId();
// key = value lines, CR LF, as the loader writes its text files.
std::string formatLaunchRecord(const LaunchRecord& record);
// The record, or nothing with why set: an unknown key, a value that is no plain DOS name or path,
// a game not in the table, more files than a line takes, a title with a control byte or longer
// than the list shows, colours the welcome screen cannot choose.
std::optional<LaunchRecord> parseLaunchRecord(std::string_view text, std::string& why);
// The archives the launch unpacks from the CD-ROM, in PLAYIT.BAT's order: the line's own (unless
// it is a solution's plain file), then the sound's and the music's.
std::vector<std::string> archivesOnCd(const LaunchRecord& record);

}  // namespace zeph
