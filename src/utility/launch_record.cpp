#include "utility/launch_record.hpp"

#include <unistd.h>

#include <chrono>

#include "utility/catalogue_line.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"
#include "utility/setting_rules.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

// An eleventh file line makes take refuse the whole record.
constexpr std::size_t kMostFiles = 10;

// An empty value writes no line, so the member simply keeps its empty default when the text is
// read back.
void put(std::string& out, std::string_view key, std::string_view value) {
    if (!value.empty()) out.append(key).append(" = ").append(value).append("\r\n");
}

// DOOM2\WADS-A-C\CANYON.ZIP: plain DOS names apart by backslashes, no drive, no way up.
bool isCdPath(std::string_view path) {
    // The last backslash parts folder from name: DOOM2\WADS-A-C and CANYON.ZIP. Without one the
    // whole path must be a plain name, as CHEATS.TXT is.
    const std::size_t last = path.rfind('\\');
    if (last == std::string_view::npos) return isPlainDosName(path);
    return isPlainDosFolder(path.substr(0, last)) && isPlainDosName(path.substr(last + 1));
}

// One to 64 digits, small letters and dashes, which takes in the number-number form newLaunchId
// makes.
bool isId(std::string_view id) {
    return !id.empty() && id.size() <= 64 &&
        id.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz-") == std::string_view::npos;
}

// What a catalogue's description may hold: code page 437 text without its control bytes.
bool isTitle(std::string_view title) {
    if (title.size() > kShownDescription) return false;
    for (const char c : title) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

// Ties a key to its member and its check, so that one loop in take serves all the single text
// values. valid is a plain function pointer, so a lambda in the table may capture nothing.
struct Field {
    std::string_view key;
    std::string LaunchRecord::*member;
    bool (*valid)(std::string_view);
};

const Field kFields[] = {
    {"id", &LaunchRecord::id, isId},
    {"game_folder", &LaunchRecord::gameFolder, isDosFolderWithDrive},
    {"archive", &LaunchRecord::archive, isCdPath},
    {"sound_archive", &LaunchRecord::soundArchive, isCdPath},
    {"sound_file", &LaunchRecord::soundFile, isPlainDosName},
    {"music_archive", &LaunchRecord::musicArchive, isCdPath},
    {"music_file", &LaunchRecord::musicFile, isPlainDosName},
    {"title", &LaunchRecord::title, isTitle},
    {"unpacker", &LaunchRecord::unpacker,
     [](std::string_view v) { return settingProblem(SettingRule::Program, v).empty(); }},
    {"cd_root", &LaunchRecord::cdRoot,
     [](std::string_view v) { return settingProblem(SettingRule::CdRoot, v).empty(); }},
};

std::string takeGame(LaunchRecord& record, const std::string& value) {
    if (record.game != nullptr) return "game is given twice";
    record.game = gameRowNamed(value);
    if (record.game == nullptr) return "game is not what a launch holds";
    return {};
}

// One key = value line into the record; an error text, or empty.
std::string take(LaunchRecord& record, std::string_view key, const std::string& value) {
    if (key == "kind") {
        if (value != "mission" && value != "solution") return "kind is neither mission nor solution";
        record.kind = value == "mission" ? LaunchKind::Mission : LaunchKind::Solution;
        return {};
    }
    if (key == "colours") {
        if (record.colours) return "colours is given twice";
        record.colours = parseWelcomeColours(value);
        if (!record.colours) return "colours is not what the welcome screen chooses";
        return {};
    }
    if (key == "game") return takeGame(record, value);
    if (key == "file") {
        if (!isPlainDosName(value)) return "a file is no plain DOS name";
        if (record.files.size() == kMostFiles) return "it names more files than a line takes";
        record.files.push_back(value);
        return {};
    }
    for (const Field& field : kFields) {
        if (key != field.key) continue;
        if (!(record.*field.member).empty()) return std::string(key) + " is given twice";
        if (!field.valid(value)) return std::string(key) + " is not what a launch holds";
        record.*field.member = value;
        return {};
    }
    return "unknown key " + std::string(key);
}

// FOLDER\...\NAME.EXT below the folder given: a folder of archives names none of them.
bool isArchiveBelow(std::string_view path, std::string_view folder) {
    if (path.size() <= folder.size() + 1 || upperAscii(path.substr(0, folder.size())) != upperAscii(folder) ||
        path[folder.size()] != '\\')
        return false;
    const std::string_view name = path.substr(path.rfind('\\') + 1);
    const std::size_t dot = name.find('.');
    return dot != std::string_view::npos && dot + 1 < name.size();
}

// Each archive where its kind is kept: a mission's below its game's CD folder, the add-ons' below
// MUSIC and SOUNDS, a solution's in SOLVES or a plain file of the collection.
bool archivesInTheirPlaces(const LaunchRecord& r) {
    if (!r.soundArchive.empty() && !isArchiveBelow(r.soundArchive, addOnRoot(AddOn::Sound))) return false;
    if (!r.musicArchive.empty() && !isArchiveBelow(r.musicArchive, addOnRoot(AddOn::Music))) return false;
    if (r.kind == LaunchKind::Solution) return isPlainDosName(r.archive) || isArchiveBelow(r.archive, kSolutionsFolder);
    return isArchiveBelow(r.archive, cdFolderOf(*r.game));
}

std::string complaint(const LaunchRecord& r) {
    if (r.id.empty()) return "it has no id";
    if (r.archive.empty() || r.files.empty()) return "it names no archive and files";
    if (r.kind == LaunchKind::Mission && (r.game == nullptr || r.gameFolder.empty())) return "it names no game";
    if (r.soundArchive.empty() != r.soundFile.empty() || r.musicArchive.empty() != r.musicFile.empty())
        return "an add-on lacks its archive or its file";
    if (!archivesInTheirPlaces(r)) return "an archive is not where its kind is kept on the CD-ROM";
    return {};
}

}  // namespace

std::string newLaunchId() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "-" +
        std::to_string(::getpid());
}

std::string formatLaunchRecord(const LaunchRecord& r) {
    std::string out = "# What zeph launched last, for zeph-run.\r\n";
    put(out, "id", r.id);
    put(out, "kind", r.kind == LaunchKind::Mission ? "mission" : "solution");
    if (r.game != nullptr) put(out, "game", r.game->shortName);
    put(out, "game_folder", r.gameFolder);
    put(out, "archive", r.archive);
    for (const std::string& file : r.files) put(out, "file", file);
    put(out, "sound_archive", r.soundArchive);
    put(out, "sound_file", r.soundFile);
    put(out, "music_archive", r.musicArchive);
    put(out, "music_file", r.musicFile);
    put(out, "title", r.title);
    put(out, "unpacker", r.unpacker);
    put(out, "cd_root", r.cdRoot);
    if (r.colours) put(out, "colours", formatWelcomeColours(*r.colours));
    return out;
}

std::optional<LaunchRecord> parseLaunchRecord(std::string_view text, std::string& why) {
    LaunchRecord record;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = withoutWhitespace(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            why = "a line is not 'key = value'";
            return std::nullopt;
        }
        why = take(record, withoutWhitespace(line.substr(0, equals)), withoutWhitespace(line.substr(equals + 1)));
        if (!why.empty()) return std::nullopt;
    }
    why = complaint(record);
    if (!why.empty()) return std::nullopt;
    if (record.unpacker.empty()) record.unpacker = kDefaultUnpacker;
    if (record.cdRoot.empty()) record.cdRoot = kDefaultCdRoot;
    return record;
}

std::vector<std::string> archivesOnCd(const LaunchRecord& record) {
    std::vector<std::string> archives;
    if (record.kind == LaunchKind::Mission || record.archive.find('\\') != std::string::npos)
        archives.push_back(record.archive);
    for (const std::string* addOn : {&record.soundArchive, &record.musicArchive}) {
        if (!addOn->empty()) archives.push_back(*addOn);
    }
    return archives;
}

}  // namespace zeph
