#include "launch/launch_scripts.hpp"
#include "launch/launch_record_writer.hpp"
#include "launch/line_names.hpp"

#include <array>

#include "utility/collection_layout.hpp"
#include "utility/dos_error.hpp"
#include "utility/dos_names.hpp"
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
    for (std::size_t k = 1; k <= 10; ++k) add(r.line.files[k]);
    add(r.line.sound.file);
    add(r.line.music.file);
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
std::vector<std::string> unpackLines(const State& s, const LaunchRequest& r, std::string& fileList) {
    const PickedLine& picked = r.line;
    const std::string unzip = trimRight(s.settings.unpacker());
    const std::string cd = trimRight(s.settings.cdRoot());
    const std::string& game = s.settings.gameFolder(r.game->number);
    const std::string missionSource = unzip + " " + cd + r.gameCdDir + r.groupCdDir + picked.stem + " ";
    std::vector<std::string> lines;
    fileList = picked.files[1];
    lines.push_back(missionSource + picked.files[1] + " " + game);
    for (std::size_t k = 2; k <= 10; ++k) {
        if (picked.files[k].empty()) continue;
        lines.push_back(std::string(missionSource).append(picked.files[k]).append(" ").append(game));
        fileList += " " + picked.files[k];
    }
    for (const PickedAddOn* addOn : {&picked.sound, &picked.music}) {
        if (addOn->file.empty()) continue;
        lines.push_back(line({unzip, " ", cd, addOn->folder, "\\", addOn->stem, " ", addOn->file, " ", game}));
        fileList += " " + addOn->file;
    }
    return lines;
}

// The line that starts the game. The games that take their files on the command line read them
// from a response file too: ten long names do not fit on DOS's command line, so the game reads
// them from a file that travels to the game directory with RUNME.BAT and CLEANUP.BAT.
struct StartCommand {
    std::string command;
    std::string responseFile;  // empty when the arguments fit
};

StartCommand startCommand(const GameRow& row, const std::string& fileList) {
    std::string command = gameCommand(row, fileList);
    if (!row.takesFiles || commandTailLength(command) <= kMostArguments) return {command, {}};
    return {std::string(row.command) + " @" + kResponseFile, "-FILE " + fileList + "\r\n"};
}

// PLAYIT.BAT's first lines: the other scripts (and the response file) go to the game directory,
// which then becomes the current one.
BatchLines copyLines(const std::string& game, bool responseFile) {
    const std::string gameTrimmed = trimRight(game);
    BatchLines lines = {"ECHO OFF", "COPY CLEANUP.BAT " + game, "COPY RUNME.BAT " + game};
    if (responseFile) lines.push_back(std::string("COPY ") + kResponseFile + " " + game);
    lines.push_back(game.substr(0, 2));
    lines.push_back("CD" + (gameTrimmed.size() > 2 ? gameTrimmed.substr(2) : std::string()));
    return lines;
}

// CLEANUP.BAT's deletions of what PLAYIT.BAT unpacked; a DUMMY add-on's file stays.
std::vector<std::string> deleteLines(const PickedLine& picked, bool responseFile) {
    std::vector<std::string> lines{"DEL " + picked.files[1]};
    for (std::size_t k = 2; k <= 10; ++k) {
        if (!picked.files[k].empty()) lines.push_back("DEL " + picked.files[k]);
    }
    for (const PickedAddOn* addOn : {&picked.sound, &picked.music}) {
        if (addOn->stem != "DUMMY" && !addOn->file.empty()) lines.push_back("DEL " + addOn->file);
    }
    if (responseFile) lines.push_back(std::string("DEL ") + kResponseFile);
    return lines;
}

}  // namespace

LaunchScripts buildLaunchScripts(const State& s, const LaunchRequest& r) {
    const GameRow& row = *r.game;
    const std::string& game = s.settings.gameFolder(row.number);
    std::string fileList;
    const BatchLines unpack = unpackLines(s, r, fileList);
    const StartCommand start = startCommand(row, fileList);
    const std::vector<std::string> kept = keptNames(r);
    LaunchScripts out;
    out.responseFile = start.responseFile;
    out.playit = copyLines(game, !start.responseFile.empty());
    append(out.playit, backupLines(row));
    append(out.playit, keepLines(kept));
    append(out.playit, unpack);
    out.playit.push_back(start.command);
    append(out.playit, kInstructions);
    out.runme.push_back(start.command);
    append(out.runme, kInstructions);
    out.cleanup = deleteLines(r.line, !out.responseFile.empty());
    append(out.cleanup, putBackLines(kept));
    append(out.cleanup, restoreLines(row));
    return out;
}

void writeLaunchScripts(Context& ctx, const LaunchRequest& r) {
    checkLineNames(r.line);
    const LaunchScripts scripts = buildLaunchScripts(ctx.state, r);
    requireWritable(ctx.disk, {"PLAYIT.BAT", "RUNME.BAT", "CLEANUP.BAT", kResponseFile, kLaunchRecordFile});
    // PLAYIT.BAT last: until the others are in place there is no new PLAYIT.BAT to run.
    if (!scripts.responseFile.empty()) ctx.disk.replaceFile(kResponseFile, scripts.responseFile);
    writeBatchFile(ctx, "RUNME.BAT", scripts.runme);
    writeBatchFile(ctx, "CLEANUP.BAT", scripts.cleanup);
    writeLaunchRecord(ctx, missionRecord(ctx.state, r));
    writeBatchFile(ctx, "PLAYIT.BAT", scripts.playit);
}

void writeExitScript(Context& ctx) {
    requireWritable(ctx.disk, {"PLAYIT.BAT"});
    writeBatchFile(ctx, "PLAYIT.BAT", {std::string(kExitLine)});
}

}  // namespace zeph
