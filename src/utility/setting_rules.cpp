#include "utility/setting_rules.hpp"

#include "utility/dos_names.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:\" at the start of the value.
bool startsWithDriveRoot(std::string_view value) {
    return value.size() >= 3 && isDriveLetter(value[0]) && value[1] == ':' && value[2] == '\\';
}

bool isGameDirectory(std::string_view value) {
    return startsWithDriveRoot(value) && (value.size() == 3 || isPlainDosFolder(value.substr(3)));
}

bool isCdRoot(std::string_view value) { return value.size() == 3 && startsWithDriveRoot(value); }

// A program with an optional drive and path: C:\TOOLS\PKUNZIP.EXE, TOOLS\UNZIP, TYPE.
bool isProgramPath(std::string_view path) {
    if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == ':') path.remove_prefix(2);
    if (!path.empty() && path.front() == '\\') path.remove_prefix(1);
    return isPlainDosFolder(path);
}

bool isLetterOrDigit(char c) { return isDriveLetter(c) || (c >= '0' && c <= '9'); }

// Blank-separated options, each a - or / and letters or digits: " -o", " -o /D".
bool areOptions(std::string_view options) {
    // For " -o /D" each round takes blanks, a sign and at least one letter or digit; no text at
    // all passes, while a trailing blank or a lone - fails.
    std::size_t at = 0;
    while (at < options.size()) {
        if (options[at] != ' ') return false;
        while (at < options.size() && options[at] == ' ') ++at;
        if (at == options.size() || (options[at] != '-' && options[at] != '/')) return false;
        const std::size_t start = ++at;
        while (at < options.size() && isLetterOrDigit(options[at])) ++at;
        if (at == start) return false;
    }
    return true;
}

bool isProgram(std::string_view value) {
    const std::size_t name = programNameLength(value);
    return isProgramPath(value.substr(0, name)) && areOptions(value.substr(name));
}

}  // namespace

bool isForbiddenInSetting(char c) {
    // As a signed char a byte above 127 would be negative and count as a control character.
    const auto code = static_cast<unsigned char>(c);
    return code < 32 || code == 127 || kForbiddenInSettings.find(c) != std::string_view::npos;
}

std::size_t programNameLength(std::string_view command) {
    // The name ends at the first blank, so PKUNZIP -O gives 7 and a path with a blank in it is cut
    // there.
    const std::size_t blank = command.find(' ');
    return blank == std::string_view::npos ? command.size() : blank;
}

std::string settingProblem(SettingRule rule, std::string_view value) {
    const std::string trimmed = trimRight(value);
    if (trimmed.empty()) return "IS EMPTY";
    for (char c : trimmed) {
        if (isForbiddenInSetting(c)) return "HOLDS ONE OF < > | % & ^ \" , OR A CONTROL CHARACTER";
    }
    switch (rule) {
    case SettingRule::GameFolder:
        if (!isGameDirectory(trimmed)) return "IS NOT A DRIVE AND DIRECTORY SUCH AS C:\\GAMES\\DOOM";
        break;
    case SettingRule::CdRoot:
        if (!isCdRoot(trimmed)) return "IS NOT A DRIVE SUCH AS D:\\";
        break;
    case SettingRule::Program:
        if (!isProgram(trimmed)) return "IS NOT A PROGRAM SUCH AS PKUNZIP, C:\\TOOLS\\PKUNZIP OR PKUNZIP -O";
        break;
    }
    return {};
}

}  // namespace zeph
