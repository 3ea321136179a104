// The settings of DRIVES.DAT by name: each game's folder, the CD-ROM root, the unpacking program
// and the viewer. This file alone knows their order in the file; everything else names them.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "utility/collection_layout.hpp"
#include "utility/setting_rules.hpp"

namespace zeph {

// The games' folders, then the CD-ROM root, the unpacker and the viewer.
inline constexpr std::size_t kSettingsCount = kGames + 3;

// Which setting, as a value: the one a fault names, or a settings screen's row edits.
class Setting {
public:
    // game is a GameRow's number; any other throws std::out_of_range.
    static constexpr Setting gameFolder(int game) {
        if (game < 1 || game > kGames) throw std::out_of_range("no game of that number");
        return Setting(static_cast<std::size_t>(game - 1));
    }
    static constexpr Setting cdRoot() { return Setting(kGames); }
    static constexpr Setting unpacker() { return Setting(kGames + 1); }
    static constexpr Setting viewer() { return Setting(kGames + 2); }

    // Every game's folder, in the games' order.
    static constexpr std::array<Setting, kGames> gameFolders();
    // Every setting in DRIVES.DAT's order, for reading the file and naming what a short one lacks.
    static constexpr std::array<Setting, kSettingsCount> inFileOrder();

    // The settings screens' name of it: "PATH FOR DOOM", "UNZIP PROGRAM", ...
    std::string_view label() const;
    // The form it must have to reach a batch file.
    SettingRule rule() const;

    friend constexpr bool operator==(Setting, Setting) = default;

private:
    friend class Settings;
    explicit constexpr Setting(std::size_t line) : line_(line) {}
    template <std::size_t... Lines>
    static constexpr std::array<Setting, sizeof...(Lines)> lines(std::index_sequence<Lines...>) {
        return {Setting(Lines)...};
    }
    std::size_t line_;  // its line in DRIVES.DAT, from 0
};

// Defined here, where the class is complete, so that they can be used in constant expressions.
constexpr std::array<Setting, kGames> Setting::gameFolders() { return lines(std::make_index_sequence<kGames>()); }
constexpr std::array<Setting, kSettingsCount> Setting::inFileOrder() {
    return lines(std::make_index_sequence<kSettingsCount>());
}

// The values as read, untrimmed; all empty until a file fills them.
class Settings {
public:
    // The first kSettingsCount lines, in the file's order; missing ones stay empty.
    static Settings fromLines(std::span<const std::string> lines);
    // What a new collection's DRIVES.DAT holds.
    static const Settings& defaults();
    // Each value and CR LF, in the file's order.
    std::string fileText() const;

    const std::string& value(Setting setting) const { return values_[setting.line_]; }
    void set(Setting setting, std::string value) { values_[setting.line_] = std::move(value); }

    const std::string& gameFolder(int game) const { return value(Setting::gameFolder(game)); }
    const std::string& cdRoot() const { return value(Setting::cdRoot()); }
    const std::string& unpacker() const { return value(Setting::unpacker()); }
    const std::string& viewer() const { return value(Setting::viewer()); }
    void setGameFolder(int game, std::string folder) { set(Setting::gameFolder(game), std::move(folder)); }
    void setCdRoot(std::string root) { set(Setting::cdRoot(), std::move(root)); }
    void setUnpacker(std::string command) { set(Setting::unpacker(), std::move(command)); }
    void setViewer(std::string command) { set(Setting::viewer(), std::move(command)); }

private:
    std::array<std::string, kSettingsCount> values_{};
};

// defaults().fileText(): the DRIVES.DAT a new collection gets.
std::string defaultSettingsText();

}  // namespace zeph
