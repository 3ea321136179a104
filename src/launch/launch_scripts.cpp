#include "launch/launch_scripts.hpp"
#include "launch/launch_record_writer.hpp"
#include "launch/line_names.hpp"

#include <array>

#include "shell/console.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
#include "utility/program_end.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

const BatchLines kInstructions = {
    "ECHO     TYPE CLEANUP AND HIT THE ENTER KEY TO DELETE THE MISSION FILES",
    "ECHO     AND RETURN EVERYTHING TO THE WAY IT WAS!",
    // ECHO alone would print "ECHO is off." between the instructions.
    "ECHO.",
    "ECHO     IF YOU WANT TO PLAY THIS AGAIN AT A LATER TIME, SIMPLY",
    "ECHO     TYPE RUNME AND HIT THE ENTER KEY WITHIN THIS DIRECTORY",
    "ECHO     AND THE GAME WILL START AGAIN AS YOU JUST PLAYED IT!",
};

// The tag says the folder already holds the files from before the first PLAYIT, so that running
// PLAYIT twice never replaces them with the mission's.
const std::string kSaveTag = std::string(kSaveFolder) + "\\" + std::string(kKeptTag);
const std::string kKeepTag = std::string(kKeepFolder) + "\\" + std::string(kKeptTag);

template <std::size_t N>
bool namedIn(const std::array<MapBackup, N>& maps, const std::string& name) {
    for (const MapBackup& map : maps) {
        if (upperAscii(name) == map.file) return true;
    }
    return false;
}

// The files a launch unpacks into the game directory that the keep folder looks after: the map
// files have backups of their own.
std::vector<std::string> keptNames(const LaunchRequest& r) {
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (name.empty()) return;
        const GameBackup backup = r.game->backup;
        if (backup == GameBackup::WolfMaps && namedIn(kWolfMaps, name)) return;
        if (backup == GameBackup::SpearMaps && namedIn(kSpearMaps, name)) return;
        for (const std::string& seen : names) {
            if (upperAscii(seen) == upperAscii(name)) return;
        }
        names.push_back(name);
    };
    for (std::size_t k = 1; k <= 10; ++k) add(r.extractName[k]);
    if (!r.soundFile.empty()) add(r.soundFile);
    if (!r.musicFile.empty()) add(r.musicFile);
    return names;
}

// One batch line of its pieces.
std::string line(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (std::string_view piece : pieces) out += piece;
    return out;
}

// Moved aside (COPY, then DEL: DOS has no MOVE) before the unpacking, so the unpacker never
// overwrites them and CLEANUP.BAT never deletes them.
BatchLines keepLines(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    const std::string notKept = line({"IF NOT EXIST ", kKeepTag, " "});
    BatchLines lines = {line({"MD ", kKeepFolder})};
    for (const std::string& name : names) {
        lines.push_back(line({notKept, "IF EXIST ", name, " COPY ", name, " ", kKeepFolder}));
        lines.push_back(line({"IF EXIST ", kKeepFolder, "\\", name, " DEL ", name}));
    }
    lines.push_back(line({notKept, "COPY CLEANUP.BAT ", kKeepTag}));
    return lines;
}

// The files kept in folder come back; those of the same names that the mission left go first
// when they are not the kept ones' own (a save slot the mission wrote).
BatchLines putBackFrom(std::string_view folder, const std::string& tag, const std::vector<std::string_view>& names,
                       bool replacing) {
    BatchLines lines;
    for (std::string_view name : names) {
        const std::string kept = line({folder, "\\", name});
        if (replacing) lines.push_back(line({"IF EXIST ", name, " DEL ", name}));
        lines.push_back(line({"IF EXIST ", kept, " COPY ", kept, " ."}));
        lines.push_back(line({"IF EXIST ", kept, " DEL ", kept}));
    }
    lines.push_back(line({"IF EXIST ", tag, " DEL ", tag}));
    lines.push_back(line({"RD ", folder}));
    return lines;
}

BatchLines putBackLines(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    return putBackFrom(kKeepFolder, kKeepTag, {names.begin(), names.end()}, false);
}

void append(BatchLines& to, const BatchLines& lines) { to.insert(to.end(), lines.begin(), lines.end()); }

// The game's saved games wait in the save folder while the mission is played: the mission's own
// saves take their slots meanwhile, and CLEANUP.BAT puts the old ones back over them. Every
// command is guarded, so that a game without saves gets no "File not found".
BatchLines keepSavesLines(const GameRow& game) {
    BatchLines lines = {line({"MD ", kSaveFolder})};
    const std::string notKept = line({"IF NOT EXIST ", kSaveTag, " "});
    for (std::string_view saves : game.saves) {
        if (!saves.empty()) lines.push_back(line({notKept, "IF EXIST ", saves, " COPY ", saves, " ", kSaveFolder}));
    }
    lines.push_back(line({notKept, "COPY CLEANUP.BAT ", kSaveTag}));
    return lines;
}

BatchLines putBackSavesLines(const GameRow& game) {
    std::vector<std::string_view> saves;
    for (std::string_view pattern : game.saves) {
        if (!pattern.empty()) saves.push_back(pattern);
    }
    return putBackFrom(kSaveFolder, kSaveTag, saves, true);
}

BatchLines backupLines(const GameRow& game) {
    BatchLines lines;
    if (game.backup == GameBackup::SpearMaps) {
        // Guarded like WOLFENSTEIN's: an earlier backup is never replaced by a mission's maps.
        for (const MapBackup& map : kSpearMaps) {
            lines.push_back(
                line({"IF EXIST ", map.file, " IF NOT EXIST ", map.backup, " RENAME ", map.file, " ", map.backup}));
        }
    } else if (game.backup == GameBackup::WolfMaps) {
        for (const MapBackup& map : kWolfMaps) {
            lines.push_back(
                line({"IF EXIST ", map.file, " IF NOT EXIST ", map.backup, " COPY ", map.file, " ", map.backup}));
        }
    }
    append(lines, keepSavesLines(game));
    return lines;
}

BatchLines restoreLines(const GameRow& game) {
    BatchLines lines;
    if (game.backup == GameBackup::SpearMaps) {
        for (const MapBackup& map : kSpearMaps) {
            lines.push_back(line({"IF EXIST ", map.backup, " IF EXIST ", map.file, " DEL ", map.file}));
            lines.push_back(line({"IF EXIST ", map.backup, " RENAME ", map.backup, " ", map.file}));
        }
    } else if (game.backup == GameBackup::WolfMaps) {
        for (const MapBackup& map : kWolfMaps) {
            lines.push_back(line({"IF EXIST ", map.backup, " COPY ", map.backup, " ", map.file}));
        }
        for (const MapBackup& map : kWolfMaps) lines.push_back(line({"IF EXIST ", map.backup, " DEL ", map.backup}));
    }
    append(lines, putBackSavesLines(game));
    return lines;
}

std::string gameCommand(const GameRow& game, const std::string& fileList) {
    const std::string program(game.command);
    return game.takesFiles ? program + " -FILE " + fileList : program;
}

// The lines that unpack the mission's files, then its sound and music, into the game directory;
// fileList gets their names, as the game is given them.
std::vector<std::string> unpackLines(const State& s, std::string& fileList) {
    const LaunchRequest& r = s.launch;
    const std::string unzip = trimRight(s.settings.unpacker());
    const std::string cd = trimRight(s.settings.cdRoot());
    const std::string& game = s.settings.gameFolder(r.game->number);
    const std::string missionSource = unzip + " " + cd + r.gameCdDir + r.groupCdDir + r.archiveStem + " ";
    std::vector<std::string> lines;
    fileList = r.extractName[1];
    lines.push_back(missionSource + r.extractName[1] + " " + game);
    for (std::size_t k = 2; k <= 10; ++k) {
        if (r.extractName[k].empty()) continue;
        lines.push_back(std::string(missionSource).append(r.extractName[k]).append(" ").append(game));
        fileList += " " + r.extractName[k];
    }
    if (!r.soundFile.empty()) {
        lines.push_back(unzip + " " + cd + r.soundDir + "\\" + r.soundStem + " " + r.soundFile + " " + game);
        fileList += " " + r.soundFile;
    }
    if (!r.musicFile.empty()) {
        lines.push_back(unzip + " " + cd + r.musicDir + "\\" + r.musicStem + " " + r.musicFile + " " + game);
        fileList += " " + r.musicFile;
    }
    return lines;
}

// The line that starts the game. The games that take their files on the command line read them
// from a response file too: ten long names do not fit on DOS's command line, so the game reads
// them from a file that travels to the game directory with RUNME.BAT and CLEANUP.BAT.
std::string startCommand(const GameRow& row, const std::string& fileList, const std::string& game, LaunchScripts& out) {
    std::string command = gameCommand(row, fileList);
    if (!row.takesFiles || commandTailLength(command) <= kMostArguments) return command;
    out.responseFile = "-FILE " + fileList + "\r\n";
    out.playit.insert(out.playit.begin() + 3, std::string("COPY ") + kResponseFile + " " + game);
    return std::string(row.command) + " @" + kResponseFile;
}

// CLEANUP.BAT's deletions of what PLAYIT.BAT unpacked; a DUMMY add-on's file stays.
std::vector<std::string> deleteLines(const LaunchRequest& r, bool responseFile) {
    std::vector<std::string> lines{"DEL " + r.extractName[1]};
    for (std::size_t k = 2; k <= 10; ++k) {
        if (!r.extractName[k].empty()) lines.push_back("DEL " + r.extractName[k]);
    }
    if (r.soundStem != "DUMMY" && !r.soundFile.empty()) lines.push_back("DEL " + r.soundFile);
    if (r.musicStem != "DUMMY" && !r.musicFile.empty()) lines.push_back("DEL " + r.musicFile);
    if (responseFile) lines.push_back(std::string("DEL ") + kResponseFile);
    return lines;
}

void showClosingText(Context& ctx) {
    clearScreen(ctx);
    const char* lines[] = {"",
                           "",
                           "",
                           "If for some reason the program does not play, do the following:",
                           "",
                           "To start the game, just type PLAYIT and hit your enter key!",
                           "Hope you have fun playing!",
                           "",
                           "ZEPH, THE 3D GAMES FRONT END LOADER, VERSION 1.0",
                           "BROUGHT TO YOU BY BRELLIX"};
    for (const char* line : lines) writeLine(ctx, line);
}

}  // namespace

LaunchScripts buildLaunchScripts(const State& s) {
    const LaunchRequest& r = s.launch;
    const GameRow& row = *r.game;
    const std::string& game = s.settings.gameFolder(row.number);
    const std::string gameTrimmed = trimRight(game);
    LaunchScripts out;
    out.playit = {"ECHO OFF", "COPY CLEANUP.BAT " + game, "COPY RUNME.BAT " + game, game.substr(0, 2),
                  "CD" + (gameTrimmed.size() > 2 ? gameTrimmed.substr(2) : std::string())};
    append(out.playit, backupLines(row));
    const std::vector<std::string> kept = keptNames(r);
    append(out.playit, keepLines(kept));
    std::string fileList;
    append(out.playit, unpackLines(s, fileList));
    const std::string command = startCommand(row, fileList, game, out);
    out.playit.push_back(command);
    out.runme.push_back(command);
    append(out.playit, kInstructions);
    append(out.runme, kInstructions);
    out.cleanup = deleteLines(r, !out.responseFile.empty());
    append(out.cleanup, putBackLines(kept));
    append(out.cleanup, restoreLines(row));
    return out;
}

void writeLaunchScripts(Context& ctx) {
    checkCatalogueNames(ctx.state, static_cast<int>(ctx.state.launch.game->lineNames));
    const LaunchScripts scripts = buildLaunchScripts(ctx.state);
    requireWritable(ctx.disk, {"PLAYIT.BAT", "RUNME.BAT", "CLEANUP.BAT", kResponseFile, kLaunchRecordFile});
    // PLAYIT.BAT last: until the others are in place there is no new PLAYIT.BAT to run.
    if (!scripts.responseFile.empty()) ctx.disk.replaceFile(kResponseFile, scripts.responseFile);
    writeBatchFile(ctx, "RUNME.BAT", scripts.runme);
    writeBatchFile(ctx, "CLEANUP.BAT", scripts.cleanup);
    writeLaunchRecord(ctx, missionRecord(ctx.state));
    writeBatchFile(ctx, "PLAYIT.BAT", scripts.playit);
    if (!ctx.state.noClosingText) showClosingText(ctx);
    throw ProgramEnd{0, {}};
}

void writeExitScript(Context& ctx) {
    requireWritable(ctx.disk, {"PLAYIT.BAT"});
    writeBatchFile(ctx, "PLAYIT.BAT", {"@ECHO               Brellix"});
}

}  // namespace zeph
