// Key strings as the program sees them: one character for an ordinary key, character 0 and a scan
// code for an extended key.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zeph {

constexpr char kCtrlF = 6;
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kEnter = 13;
constexpr char kEscape = 27;
constexpr char kSpace = 32;

enum class ScanCode : std::uint8_t {
    AltQ = 16,
    AltW = 17,
    AltE = 18,
    AltR = 19,
    AltT = 20,
    AltY = 21,
    AltU = 22,
    AltI = 23,
    AltO = 24,
    AltP = 25,
    AltA = 30,
    AltS = 31,
    AltD = 32,
    AltF = 33,
    AltG = 34,
    AltH = 35,
    AltJ = 36,
    AltK = 37,
    AltL = 38,
    AltZ = 44,
    AltX = 45,
    AltC = 46,
    AltV = 47,
    AltB = 48,
    AltN = 49,
    AltM = 50,
    ShiftTab = 15,
    F1 = 59,
    F2 = 60,
    F3 = 61,
    F4 = 62,
    F5 = 63,
    F6 = 64,
    F7 = 65,
    F8 = 66,
    F9 = 67,
    F10 = 68,
    Home = 71,
    Up = 72,
    PgUp = 73,
    Left = 75,
    Centre = 76,
    Right = 77,
    End = 79,
    Down = 80,
    PgDn = 81,
    Insert = 82,
    Delete = 83,
    ShiftF1 = 84,
    ShiftF2 = 85,
    ShiftF3 = 86,
    ShiftF4 = 87,
    CtrlLeft = 115,
    CtrlRight = 116,
    CtrlEnd = 117,
    CtrlPgDn = 118,
    CtrlHome = 119,
    Alt1 = 120,  // Alt+1 .. Alt+0 are 120 .. 129
    F11 = 133,
    F12 = 134,
    CtrlPgUp = 132,
    CtrlUp = 141,
    CtrlDown = 145,
    CtrlInsert = 146,
    CtrlDelete = 147,
    AltHome = 151,
    AltUp = 152,
    AltPgUp = 153,
    AltLeft = 155,
    AltRight = 157,
    AltEnd = 159,
    AltDown = 160,
    AltPgDn = 161,
};

// Alt and a letter, the keys the field editor's macros are typed with: the macro's place in the
// list, the scan code less 15 (Alt+Q 1, Alt+A 15, Alt+M 35); 0 for any other key.
inline int altLetterNumber(int scan) {
    const auto in = [scan](ScanCode first, ScanCode last) {
        return scan >= static_cast<int>(first) && scan <= static_cast<int>(last);
    };
    if (in(ScanCode::AltQ, ScanCode::AltP) || in(ScanCode::AltA, ScanCode::AltL) ||
        in(ScanCode::AltZ, ScanCode::AltM)) {
        return scan - static_cast<int>(ScanCode::AltQ) + 1;
    }
    return 0;
}

inline std::string extendedKey(ScanCode code) { return std::string{'\0', static_cast<char>(code)}; }
inline std::string extendedKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The code of the key string's last character: the scan code of an extended key.
inline int keyCode(std::string_view key) { return key.empty() ? 0 : static_cast<std::uint8_t>(key.back()); }
// The code of its first character: 0 for an extended key.
inline int keyFirst(std::string_view key) { return key.empty() ? 0 : static_cast<std::uint8_t>(key.front()); }

}  // namespace zeph
