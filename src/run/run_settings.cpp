#include "run/run_settings.hpp"

#include <cstdlib>

#include "run/iwad_search.hpp"
#include "run/program_search.hpp"
#include "utility/dos_names.hpp"
#include "utility/printable.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// 64 << 10 is 65536 bytes; the message in readRunSettings states this limit as 64 KiB, so change
// both together.
constexpr std::size_t kMostSettingsBytes = 64 << 10;

// Empty stays empty, because later checks take an empty path as not set. With HOME=/home/user,
// "~/dos" becomes /home/user/dos; "dos" goes under the collection, and "/dos" stays as it is.
fs::path placed(const std::string& value, const fs::path& collection) {
    if (value.empty()) return {};
    if (value.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        return fs::path(home != nullptr ? home : "") / value.substr(2);
    }
    if (value.front() == '/') return value;
    return collection / value;
}

[[noreturn]] void refuse(const fs::path& config, const std::string& what) {
    throw Failure(printableText(config.string() + ": " + what), kBadUsage);
}

fs::path hostSetting(const fs::path& config, const std::string& key, const std::string& value,
                     const fs::path& collection) {
    if (!isUsableHostPath(value)) refuse(config, key + ": a folder's name may not hold a control character or \"");
    return placed(value, collection);
}

// Empty entries are skipped, so "C:\TOOLS;;D:\BIN" is checked as two folders and an empty list
// passes. The last entry sets end to the list's size, and start then moves one past it, which ends
// the loop.
bool isDosPathList(const std::string& list) {
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start && !isDosFolderWithDrive(list.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

// The game whose row names key as one of its settings (play_doom2, doom2_iwad).
const GameRow* gameOfSetting(const std::string& key, std::string_view NativePlay::*setting) {
    for (int number = 1; number <= kGames; ++number) {
        const GameRow& game = gameRow(number);
        if (!(game.native.*setting).empty() && game.native.*setting == key) return &game;
    }
    return nullptr;
}

// A set IWAD is the one played: one that cannot be is refused here, never passed over for
// another the search would find.
fs::path iwadFile(const fs::path& config, const std::string& key, const std::string& value, const GameRow& game) {
    if (value.empty()) return {};
    if (holdsControl(value)) refuse(config, key + ": a file's name may not hold a control character");
    fs::path path = value.rfind("~/", 0) == 0 ? placed(value, {}) : fs::path(value);
    if (!path.is_absolute()) {
        refuse(config,
               key + ": '" + value + "' is not a whole path: give the IWAD's from / (or ~/), or leave it empty");
    }
    std::error_code error;
    if (!fs::exists(path, error)) refuse(config, key + ": no file " + path.string() + ": give your IWAD's path");
    if (!isIwadFor(path, game)) {
        std::vector<std::string> maps;
        for (std::string_view map : game.native.fullGameMaps) {
            if (!map.empty()) maps.emplace_back(map);
        }
        refuse(config,
               key + ": " + path.string() + " is not a full " + std::string(game.shortName) +
                   " IWAD (an IWAD holding " + joinWith(maps, " and ") + ")");
    }
    return path;
}

// skill, and the words of doom_port_args and heretic_port_args, which reach the port as they are
// and are printed by it; false for a key of another kind.
bool applyPortExtra(RunSettings& s, const fs::path& config, const std::string& key, const std::string& value) {
    if (key == "skill") {
        if (!value.empty() && (value.size() != 1 || value[0] < '1' || value[0] > '5'))
            refuse(config, "skill: '" + value + "' is not a skill from 1 to 5 (empty: the port's own)");
        s.skill = value.empty() ? 0 : value[0] - '0';
        return true;
    }
    if (key != "doom_port_args" && key != "heretic_port_args") return false;
    const auto refuseWord = [&](const std::string& word) {
        refuse(config, key + ": '" + word + "' holds a control character");
    };
    std::vector<std::string> words;
    for (const std::string& word : splitOn(value, ' ')) {
        for (const std::string& piece : splitOn(word, '\t')) {
            if (holdsControl(piece)) refuseWord(piece);
            if (!piece.empty()) words.push_back(piece);
        }
    }
    (key == "doom_port_args" ? s.doomPortArguments : s.hereticPortArguments) = std::move(words);
    return true;
}

// play_GAME, GAME_iwad and the ports; false for a key of another kind.
bool applyNativeSetting(RunSettings& s, const fs::path& config, const std::string& key, const std::string& value) {
    if (const GameRow* game = gameOfSetting(key, &NativePlay::iwadSetting)) {
        s.iwads[static_cast<std::size_t>(game->number)] = iwadFile(config, key, value, *game);
        return true;
    }
    if (const GameRow* game = gameOfSetting(key, &NativePlay::playSetting)) {
        if (value != "native" && value != "dosbox" && value != "auto")
            refuse(config, key + ": '" + value + "' is none of native, dosbox and auto");
        const PlayWay way = value == "native" ? PlayWay::Native : value == "dosbox" ? PlayWay::Dosbox : PlayWay::Auto;
        s.play[static_cast<std::size_t>(game->number)] = way;
        return true;
    }
    if (key != "doom_port" && key != "heretic_port") return false;
    if (!isUsableHostPath(value)) refuse(config, key + ": a program's name may not hold a control character or \"");
    (key == "doom_port" ? s.doomPort : s.hereticPort) = value;
    return true;
}

void apply(RunSettings& s, const fs::path& config, int lineNumber, const std::string& line,
           const fs::path& collection) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        refuse(config, "line " + std::to_string(lineNumber) + ": expected 'name = value', found '" + line + "'");
    }
    const std::string key = withoutWhitespace(line.substr(0, equals));
    const std::string value = withoutWhitespace(line.substr(equals + 1));
    if (key == "c_drive") {
        s.cDrive = hostSetting(config, key, value, collection);
    } else if (key == "cdrom") {
        s.cdrom = hostSetting(config, key, value, collection);
    } else if (key == "dosbox") {
        if (!isUsableHostPath(value)) refuse(config, "dosbox: a program's name may not hold a control character or \"");
        s.dosbox = value;
    } else if (key == "display") {
        if (value != "windowed" && value != "headless")
            refuse(config, "display: '" + value + "' is neither windowed nor headless");
        s.headless = value == "headless";
    } else if (key == "path") {
        if (!isDosPathList(value))
            refuse(config, "path: '" + value + "' is not DOS folders such as C:\\TOOLS, apart by semicolons");
        s.dosPath = value;
    } else if (applyNativeSetting(s, config, key, value) || applyPortExtra(s, config, key, value)) {
    } else if (key == "collection_drive") {
        const char letter = value.size() == 1 ? upperAscii(value)[0] : '\0';
        if (letter < 'E' || letter > 'Y')
            refuse(config, "collection_drive: '" + value + "' is not a letter from E to Y");
        s.collectionDrive = letter;
    } else {
        refuse(config,
               "line " + std::to_string(lineNumber) + ": unknown setting '" + key +
                   "' (c_drive, cdrom, dosbox, display, path, collection_drive, play_doom, play_doom2, "
                   "play_heretic, doom_port, heretic_port, doom_iwad, doom2_iwad, heretic_iwad, skill, "
                   "doom_port_args, heretic_port_args)");
    }
}

// An empty cDrive passes, since a native run can do without it, but one that is set must be a
// folder. The CD-ROM is always required and may be a file or a folder. With the error_code
// overloads, a path that cannot be examined counts as absent and gets the message instead of a
// filesystem exception.
void requireUsable(const RunSettings& s, const fs::path& config) {
    std::error_code error;
    if (!s.cDrive.empty() && !fs::is_directory(s.cDrive, error)) {
        refuse(config, "c_drive: no folder " + s.cDrive.string() + ": set it to the folder that holds your DOS games");
    }
    if (s.cdrom.empty()) refuse(config, "cdrom is not set: set it to the CD-ROM's folder or ISO image");
    if (!fs::exists(s.cdrom, error)) {
        refuse(config, "cdrom: nothing at " + s.cdrom.string() + ": set it to the CD-ROM's folder or ISO image");
    }
}

}  // namespace

bool isUsableHostPath(const std::string& path) {
    for (char c : path) {
        // Where char is signed, bytes from 0x80 up would be negative and fall below 0x20; the cast
        // lets UTF-8 names through.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '"') return false;
    }
    return true;
}

// Tests cDrive only for being empty: readRunSettings has already refused one that is not a folder.
void requireDosbox(const RunSettings& s, const fs::path& config) {
    if (s.cDrive.empty()) {
        refuse(config,
               "c_drive is not set: set it to the folder that holds your DOS games to play this game in DOSBox");
    }
    if (s.dosbox.empty() || findOnPath(s.dosbox).empty()) {
        refuse(config, "dosbox: no program '" + s.dosbox + "': install DOSBox (apt-get install dosbox) or name it");
    }
}

bool hasGraphicalSession() {
    // A variable that is set but empty counts as not set.
    const auto set = [](const char* name) { return std::getenv(name) != nullptr && *std::getenv(name) != '\0'; };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool hasDosbox(const RunSettings& s) { return dosboxLack(s).empty(); }

std::string dosboxLack(const RunSettings& s) {
    std::error_code error;
    if (s.cDrive.empty()) return "c_drive is not set: set it in zeph-run.conf to the folder of your DOS games";
    if (!fs::is_directory(s.cDrive, error)) {
        return "c_drive " + s.cDrive.string() +
            " is not a folder: set it in zeph-run.conf to the folder of your DOS games";
    }
    if (s.dosbox.empty() || findOnPath(s.dosbox).empty()) {
        return "there is no program '" + s.dosbox +
            "': install DOSBox (apt-get install dosbox) or set dosbox in zeph-run.conf";
    }
    return {};
}

// The family is tested first because the slot of a game without a port still holds the initial
// value, Auto, which would otherwise be returned.
PlayWay playWayOf(const RunSettings& s, const GameRow& game) {
    if (game.native.family == PortFamily::None) return PlayWay::Dosbox;
    return s.play[static_cast<std::size_t>(game.number)];
}

// Families other than Heretic share doomPort. The reference points into s, so it must not outlive
// it.
const std::string& portSetting(const RunSettings& s, PortFamily family) {
    return family == PortFamily::Heretic ? s.hereticPort : s.doomPort;
}

const fs::path& iwadSetting(const RunSettings& s, const GameRow& game) {
    return s.iwads[static_cast<std::size_t>(game.number)];
}

const std::vector<std::string>& portArguments(const RunSettings& s, PortFamily family) {
    return family == PortFamily::Heretic ? s.hereticPortArguments : s.doomPortArguments;
}

RunSettings readRunSettings(const fs::path& config, const fs::path& collection) {
    std::error_code error;
    if (!fs::is_regular_file(config, error)) {
        throw Failure(printableText("no settings file " + config.string() +
                                    ": copy zeph-run.conf from the demo collection and set c_drive and cdrom"),
                      kBadUsage);
    }
    const std::optional<std::string> text = readBoundedFile(config, kMostSettingsBytes);
    if (!text) refuse(config, "cannot be read, or is larger than settings are (64 KiB)");
    RunSettings settings;
    int lineNumber = 0;
    for (std::size_t start = 0; start < text->size();) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos) end = text->size();
        std::string line = text->substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        line = withoutWhitespace(line.substr(0, line.find('#')));
        if (!line.empty()) apply(settings, config, lineNumber, line, collection);
    }
    requireUsable(settings, config);
    return settings;
}

}  // namespace zeph::run
