#include "launch/chain_checks.hpp"

#include <array>

#include "launch/batch_file.hpp"
#include "launch/launch_scripts.hpp"
#include "launch/solution_script.hpp"
#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"
#include "utility/setting_rules.hpp"
#include "utility/text.hpp"

namespace zeph {

namespace {

// The longest catalogue values a line can bring: 8.3 names, the longest CD and group folders.
constexpr const char* kLongestName = "ABCDEFGH.WAD";
// The dot belongs to the stem: the builders' stems end in it, and adding ZIP completes the
// archive's name.
constexpr const char* kLongestStem = "ABCDEFGH.";
constexpr const char* kLongestAddOnFolder = "ABCDEFGH\\ABCDE";

const char* kTooLong = "MAKES A COMMAND LONGER THAN THE 126 CHARACTERS DOS CAN PASS";

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

std::string longestCdDir() {
    std::string_view longest;
    for (int number = 1; number <= kGames; ++number) {
        if (gameRow(number).cdDir.size() > longest.size()) longest = gameRow(number).cdDir;
    }
    return std::string(longest);
}

// Trailing blanks do not count, because the unpacking lines trim them from the setting as well.
std::size_t optionsLength(const std::string& command) {
    const std::string trimmed = trimRight(command);
    return trimmed.size() - programNameLength(trimmed);
}

// The settings a chain's batch files carry, in the order they are checked.
std::array<Setting, 3> chainSettings(int gameNumber) {
    if (gameNumber == 0) return {Setting::cdRoot(), Setting::unpacker(), Setting::viewer()};
    return {Setting::gameFolder(gameNumber), Setting::cdRoot(), Setting::unpacker()};
}

std::optional<SettingFault> missionLinesTooLong(const State& s, int gameNumber) {
    LaunchRequest r;
    // DOOM2's launch has every kind of extract line; its settings row is the game's.
    GameRow shape = gameRow(2);
    shape.number = gameNumber;
    r.game = &shape;
    r.gameCdDir = longestCdDir();
    r.groupCdDir = letterGroupFolder(kLetterGroups.back()) + "\\";
    r.line.stem = kLongestStem;
    r.line.files[1] = kLongestName;
    for (PickedAddOn* addOn : {&r.line.sound, &r.line.music})
        *addOn = {"", kLongestStem, kLongestAddOnFolder, kLongestName};
    const std::string unpack = trimRight(s.settings.unpacker()) + " ";
    for (const std::string& line : buildLaunchScripts(s, r).playit) {
        if (!startsWith(line, unpack) || commandTailLength(line) <= kMostArguments) continue;
        const std::size_t game = s.settings.gameFolder(gameNumber).size();
        return SettingFault{
            optionsLength(s.settings.unpacker()) > game ? Setting::unpacker() : Setting::gameFolder(gameNumber),
            kTooLong};
    }
    return std::nullopt;
}

std::optional<SettingFault> solutionLinesTooLong(const State& s) {
    PickedLine picked;
    picked.archive = std::string(kLongestStem) + "ZIP";
    picked.stem = kLongestStem;
    picked.files[1] = kLongestName;
    const std::string unpack = trimRight(s.settings.unpacker()) + " " + trimRight(s.settings.cdRoot());
    for (const std::string& line : buildSolutionScript(s, picked)) {
        if (startsWith(line, "DEL ") || line == "ZEPH.BAT" || commandTailLength(line) <= kMostArguments) continue;
        return SettingFault{startsWith(line, unpack) ? Setting::unpacker() : Setting::viewer(), kTooLong};
    }
    return std::nullopt;
}

}  // namespace

std::optional<SettingFault> checkChainSettings(const State& s, int gameNumber) {
    for (const Setting setting : chainSettings(gameNumber)) {
        std::string problem = settingProblem(setting.rule(), s.settings.value(setting));
        if (!problem.empty()) return SettingFault{setting, std::move(problem)};
    }
    return gameNumber == 0 ? solutionLinesTooLong(s) : missionLinesTooLong(s, gameNumber);
}

}  // namespace zeph
