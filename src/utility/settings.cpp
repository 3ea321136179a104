#include "utility/settings.hpp"

namespace zeph {
namespace {

// The settings screens' names, in DRIVES.DAT's order.
constexpr std::array<std::string_view, kSettingsCount> kLabels = {
    "PATH FOR DOOM",
    "PATH FOR DOOM II",
    "PATH FOR RISE OF THE TRIAD",
    "PATH FOR DESCENT",
    "PATH FOR WOLFENSTEIN",
    "PATH FOR SPEAR OF DESTINY",
    "PATH FOR HERETIC",
    "CD-ROM DRIVE",
    "UNZIP PROGRAM",
    "VIEWER FOR CHEATS/HINTS/SOLVES",
};

Settings makeDefaults() {
    Settings defaults;
    for (int game = 1; game <= kGames; ++game) defaults.setGameFolder(game, std::string(gameRow(game).defaultFolder));
    defaults.setCdRoot(std::string(kDefaultCdRoot));
    defaults.setUnpacker(std::string(kDefaultUnpacker));
    defaults.setViewer("TYPE");
    return defaults;
}

}  // namespace

std::string_view Setting::label() const { return kLabels[line_]; }

SettingRule Setting::rule() const {
    if (*this == cdRoot()) return SettingRule::CdRoot;
    if (*this == unpacker() || *this == viewer()) return SettingRule::Program;
    return SettingRule::GameFolder;
}

Settings Settings::fromLines(std::span<const std::string> lines) {
    Settings settings;
    for (std::size_t line = 0; line < kSettingsCount && line < lines.size(); ++line) {
        settings.values_[line] = lines[line];
    }
    return settings;
}

const Settings& Settings::defaults() {
    static const Settings defaults = makeDefaults();
    return defaults;
}

std::string Settings::fileText() const {
    std::string text;
    for (const std::string& value : values_) text += value + "\r\n";
    return text;
}

std::string defaultSettingsText() { return Settings::defaults().fileText(); }

}  // namespace zeph
