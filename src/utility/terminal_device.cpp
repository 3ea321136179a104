// The only file that talks to the terminal library.
#include "utility/terminal_device.hpp"

#define NCURSES_WIDECHAR 1
#include <curses.h>
#include <term.h>
// The terminal description names capabilities by macros; this one would shadow Device::tone.
#undef tone

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>

#include "utility/cp437.hpp"
#include "utility/keys.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

// Signals that end the program arrive here and are acted on where the program waits for a key.
int signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t pendingSignal = 0;

void onEndingSignal(int signal) {
    pendingSignal = signal;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};

// DOS colour n is ANSI colour {0,4,2,6,1,5,3,7}[n & 7] plus 8 for the bright half.
int ansiColour(int dos) {
    static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[static_cast<std::size_t>(dos & 7)] + (dos & 8);
}

// Keys that have a fixed terminal library code.
std::optional<int> fixedScanCode(int code) {
    static const std::map<int, int> kCodes = {
        {KEY_UP, 72},    {KEY_DOWN, 80},  {KEY_LEFT, 75},  {KEY_RIGHT, 77}, {KEY_HOME, 71},
        {KEY_END, 79},   {KEY_PPAGE, 73}, {KEY_NPAGE, 81}, {KEY_IC, 82},    {KEY_DC, 83},
        {KEY_BTAB, 15},  {KEY_A1, 71},    {KEY_A3, 73},    {KEY_B2, 76},    {KEY_C1, 79},
        {KEY_C3, 81},    {KEY_F(11), 133}, {KEY_F(12), 134},
    };
    if (auto it = kCodes.find(code); it != kCodes.end()) return it->second;
    if (code >= KEY_F(1) && code <= KEY_F(10)) return 59 + (code - KEY_F(1));
    if (code >= KEY_F(13) && code <= KEY_F(22)) return 84 + (code - KEY_F(13));   // Shift+F1..F10
    if (code >= KEY_F(25) && code <= KEY_F(34)) return 94 + (code - KEY_F(25));   // Ctrl+F1..F10
    if (code >= KEY_F(49) && code <= KEY_F(58)) return 104 + (code - KEY_F(49));  // Alt+F1..F10
    return std::nullopt;
}

struct NamedKey {
    const char* capability;
    int scanCode;
};

// Modified keys whose codes differ from one terminal description to the next.
constexpr NamedKey kNamedKeys[] = {
    {"kLFT5", 115}, {"kRIT5", 116}, {"kEND5", 117}, {"kHOM5", 119}, {"kPRV5", 132},
    {"kNXT5", 118}, {"kUP5", 141},  {"kDN5", 145},  {"kIC5", 146},  {"kDC5", 147},
    {"kLFT3", 155}, {"kRIT3", 157}, {"kUP3", 152},  {"kDN3", 160},  {"kHOM3", 151},
    {"kEND3", 159}, {"kPRV3", 153}, {"kNXT3", 161},
};

struct SequenceKey {
    const char* sequence;
    int scanCode;
};

// Common xterm and rxvt sequences that some terminal descriptions leave out.
constexpr SequenceKey kSequenceKeys[] = {
    {"\033[1;5D", 115}, {"\033[1;5C", 116}, {"\033[1;5F", 117}, {"\033[1;5H", 119},
    {"\033[5;5~", 132}, {"\033[6;5~", 118}, {"\033[1;5A", 141}, {"\033[1;5B", 145},
    {"\033Od", 115},    {"\033Oc", 116},    {"\033[H", 71},     {"\033[F", 79},
    {"\033[1~", 71},    {"\033[4~", 79},    {"\033[7~", 71},    {"\033[8~", 79},
    {"\033OH", 71},     {"\033OF", 79},     {"\033[Z", 15},     {"\033[2~", 82},
    {"\033[3~", 83},    {"\033[5~", 73},    {"\033[6~", 81},    {"\033[A", 72},
    {"\033[B", 80},     {"\033[C", 77},     {"\033[D", 75},     {"\033OA", 72},
    {"\033OB", 80},     {"\033OC", 77},     {"\033OD", 75},     {"\033OP", 59},
    {"\033OQ", 60},     {"\033OR", 61},     {"\033OS", 62},     {"\033[11~", 59},
    {"\033[12~", 60},   {"\033[13~", 61},   {"\033[14~", 62},   {"\033[15~", 63},
    {"\033[17~", 64},   {"\033[18~", 65},   {"\033[19~", 66},   {"\033[20~", 67},
    {"\033[21~", 68},   {"\033[23~", 133},  {"\033[24~", 134},  {"\033[1;3D", 155},
    {"\033[1;3C", 157}, {"\033[1;3A", 152}, {"\033[1;3B", 160},
};

// Alt+letter arrives as Escape and the letter; these are the DOS scan codes of the letters.
int altLetterScanCode(char letter) {
    static constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr int kFirst[] = {16, 30, 44};
    const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
    for (int r = 0; r < 3; ++r) {
        if (const char* at = std::strchr(kRows[r], upper); at != nullptr && upper != '\0') {
            return kFirst[r] + static_cast<int>(at - kRows[r]);
        }
    }
    return 0;
}

bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

}  // namespace

struct TerminalDevice::Impl {
    bool started = false;
    bool colour = false;
    bool sixteenColours = false;
    std::map<int, int> dynamicKeys;  // terminal library code -> scan code
    ScreenCells front{};
    bool frontValid = false;
    bool tooSmallShown = false;
    const char* cursorStyle = nullptr;  // terminfo Ss
    std::optional<CursorShape> shownShape;
    std::optional<bool> shownVisible;
    struct sigaction previous[kEndingSignals.size()]{};

    void start();
    void bindKeys();
    void bindSequence(const char* sequence, int scanCode, int& nextCustom);
    attr_t attributesFor(std::uint8_t attr, short& pair) const;
    void draw(const Screen& screen);
    void drawSizeMessage();
    void placeCursor(const Screen& screen);
    bool tooSmall() const { return LINES < kRows || COLS < kColumns; }
    std::string translate(int result, wint_t ch);
    void blockOnInput();
    void checkSignal();
    void restore();
};

void TerminalDevice::Impl::start() {
    if (started) return;
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    set_escdelay(25);
    initscr();
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    meta(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    const char* noColour = std::getenv("NO_COLOR");
    colour = has_colors() && (noColour == nullptr || *noColour == '\0');
    if (colour) {
        start_color();
        // Pair 0 is the terminal's default; making that light grey on black lets the most common
        // DOS attribute use it and leaves enough pairs on 64-pair terminals.
        assume_default_colors(COLOR_WHITE, COLOR_BLACK);
        sixteenColours = COLORS >= 16 && COLOR_PAIRS >= 128;
        const int fores = sixteenColours ? 16 : 8;
        for (int back = 0; back < 8; ++back) {
            for (int fore = 0; fore < fores; ++fore) {
                const int pair = (fore ^ 7) + fores * back;
                if (pair > 0 && pair < COLOR_PAIRS) init_pair(static_cast<short>(pair), static_cast<short>(fore), static_cast<short>(back));
            }
        }
    }
    const char* ss = tigetstr(const_cast<char*>("Ss"));
    cursorStyle = validString(ss) ? ss : nullptr;
    bindKeys();
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = onEndingSignal;
            sigemptyset(&action.sa_mask);
            sigaction(kEndingSignals[i], &action, &previous[i]);
        }
    }
    started = true;
}

void TerminalDevice::Impl::bindSequence(const char* sequence, int scanCode, int& nextCustom) {
    const int bound = key_defined(sequence);
    if (bound > 0) {
        if (!fixedScanCode(bound) && dynamicKeys.count(bound) == 0) dynamicKeys[bound] = scanCode;
    } else if (bound == 0) {
        define_key(sequence, nextCustom);
        dynamicKeys[nextCustom++] = scanCode;
    }
}

void TerminalDevice::Impl::bindKeys() {
    for (const NamedKey& named : kNamedKeys) {
        const char* sequence = tigetstr(const_cast<char*>(named.capability));
        if (!validString(sequence)) continue;
        const int code = key_defined(sequence);
        if (code > 0 && !fixedScanCode(code)) dynamicKeys[code] = named.scanCode;
    }
    int nextCustom = KEY_MAX + 1;
    for (const SequenceKey& key : kSequenceKeys) bindSequence(key.sequence, key.scanCode, nextCustom);
    for (char c = ' ' + 1; c < 127; ++c) {
        // Escape O and Escape [ begin real sequences and stay unbound.
        if (c == 'O' || c == '[') continue;
        int scan = altLetterScanCode(c);
        if (c >= '1' && c <= '9') scan = 120 + (c - '1');
        if (c == '0') scan = 129;
        if (scan == 0) continue;
        const char sequence[3] = {'\033', c, '\0'};
        bindSequence(sequence, scan, nextCustom);
    }
}

attr_t TerminalDevice::Impl::attributesFor(std::uint8_t attr, short& pair) const {
    const int fore = attr & 15;
    const int back = (attr >> 4) & 7;
    attr_t attributes = (attr & 128) ? A_BLINK : A_NORMAL;
    pair = 0;
    if (!colour) {
        if (back != 0) attributes |= A_REVERSE;
        if (fore & 8) attributes |= A_BOLD;
        return attributes;
    }
    const int ansiFore = ansiColour(fore);
    const int ansiBack = ansiColour(back);
    if (sixteenColours) {
        pair = static_cast<short>((ansiFore ^ 7) + 16 * ansiBack);
    } else {
        pair = static_cast<short>(((ansiFore & 7) ^ 7) + 8 * ansiBack);
        if (fore & 8) attributes |= A_BOLD;
    }
    return attributes;
}

void TerminalDevice::Impl::draw(const Screen& screen) {
    if (tooSmall()) {
        drawSizeMessage();
        return;
    }
    if (tooSmallShown) {
        erase();
        tooSmallShown = false;
    }
    const ScreenCells& cells = screen.cells();
    std::array<cchar_t, kColumns> line{};
    for (int row = 0; row < kRows; ++row) {
        const std::size_t start = static_cast<std::size_t>(row * kColumns);
        if (frontValid && std::equal(cells.begin() + start, cells.begin() + start + kColumns,
                                     front.begin() + start)) {
            continue;
        }
        for (int column = 0; column < kColumns; ++column) {
            const Cell& cell = cells[start + static_cast<std::size_t>(column)];
            short pair = 0;
            const attr_t attributes = attributesFor(cell.attr, pair);
            wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(cell.ch)), L'\0'};
            setcchar(&line[static_cast<std::size_t>(column)], text, attributes, pair, nullptr);
        }
        mvadd_wchnstr(row, 0, line.data(), kColumns);
    }
    front = cells;
    frontValid = true;
    placeCursor(screen);
    refresh();
    if (cursorStyle != nullptr && screen.cursorVisible() && shownShape != screen.cursorShape()) {
        // DECSCUSR: 1 blinking block, 3 blinking underline.
        putp(tparm(const_cast<char*>(cursorStyle), screen.cursorShape() == CursorShape::Block ? 1 : 3));
        std::fflush(stdout);
        shownShape = screen.cursorShape();
    }
}

void TerminalDevice::Impl::placeCursor(const Screen& screen) {
    if (shownVisible != screen.cursorVisible()) {
        curs_set(screen.cursorVisible() ? 1 : 0);
        shownVisible = screen.cursorVisible();
    }
    const int column = std::min(screen.cursorColumn(), kColumns);
    move(screen.cursorRow() - 1, column - 1);
}

void TerminalDevice::Impl::drawSizeMessage() {
    erase();
    const std::string need = "zeph needs a terminal of at least 80 \u00d7 25.";
    const std::string found = "This one is " + std::to_string(COLS) + " \u00d7 " + std::to_string(LINES) +
                              ": make the window larger.";
    const int row = LINES > 2 ? LINES / 2 - 1 : 0;
    mvaddstr(row, 0, need.c_str());
    mvaddstr(row + 1, 0, found.c_str());
    refresh();
    frontValid = false;
    tooSmallShown = true;
}

std::string TerminalDevice::Impl::translate(int result, wint_t ch) {
    if (result == KEY_CODE_YES) {
        const int code = static_cast<int>(ch);
        if (code == KEY_BACKSPACE) return std::string(1, kBackspace);
        if (code == KEY_ENTER) return std::string(1, kEnter);
        if (auto scan = fixedScanCode(code)) return extendedKey(*scan);
        if (auto it = dynamicKeys.find(code); it != dynamicKeys.end()) return extendedKey(it->second);
        return {};
    }
    if (ch == 127) return std::string(1, kBackspace);
    if (ch == 0) return {};
    const int code = unicodeToCp437(static_cast<char32_t>(ch));
    if (code < 0) return {};
    return std::string(1, static_cast<char>(code));
}

void TerminalDevice::Impl::checkSignal() {
    if (pendingSignal != 0) throw ProgramEnd{128 + pendingSignal, {}};
}

void TerminalDevice::Impl::blockOnInput() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, signalPipe[0] >= 0 ? 2 : 1, -1);
    if (ready < 0) return;  // a signal: the caller looks at it, or at the resize it brought
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (fds[0].revents & POLLIN) == 0) {
        throw ProgramEnd{128 + SIGHUP, "the terminal went away"};
    }
}

void TerminalDevice::Impl::restore() {
    if (!started) return;
    if (cursorStyle != nullptr && shownShape) {
        std::fputs("\033[0 q", stdout);
        std::fflush(stdout);
    }
    curs_set(1);
    endwin();
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) sigaction(kEndingSignals[i], &previous[i], nullptr);
    for (int& fd : signalPipe) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    started = false;
}

TerminalDevice::TerminalDevice() : impl_(std::make_unique<Impl>()) {}

TerminalDevice::~TerminalDevice() { impl_->restore(); }

std::string TerminalDevice::waitKey(const Screen& screen) {
    impl_->start();
    impl_->draw(screen);
    for (;;) {
        impl_->checkSignal();
        wint_t ch = 0;
        const int result = wget_wch(stdscr, &ch);
        if (result == ERR) {
            impl_->blockOnInput();
            continue;
        }
        if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
            impl_->frontValid = false;
            clearok(curscr, TRUE);
            impl_->draw(screen);
            continue;
        }
        std::string key = impl_->translate(result, ch);
        // Keys typed at a screen too small to show the program would act unseen.
        if (!key.empty() && !impl_->tooSmall()) return key;
    }
}

std::string TerminalDevice::pollKey() {
    if (!impl_->started) return {};
    for (;;) {
        wint_t ch = 0;
        const int result = wget_wch(stdscr, &ch);
        if (result == ERR) return {};
        if (result == KEY_CODE_YES && ch == KEY_RESIZE) {
            impl_->frontValid = false;
            continue;
        }
        std::string key = impl_->translate(result, ch);
        if (!key.empty()) return key;
    }
}

void TerminalDevice::show(const Screen& screen) {
    impl_->start();
    impl_->draw(screen);
}

void TerminalDevice::tone(int, double) {
    // The terminal has one sound: its bell.
    if (impl_->started) ::beep();
}

void TerminalDevice::pause(int ticks) {
    if (ticks <= 0) return;
    const double seconds = ticks / 18.2;
    timespec delay{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<long>(seconds)) * 1e9)};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR && pendingSignal == 0) {
    }
}

bool TerminalDevice::hasColour() {
    impl_->start();
    return impl_->colour;
}

void TerminalDevice::finish(const Screen& last) {
    impl_->restore();
    int lastRow = last.cursorRow() - 1;
    for (int row = kRows; row > lastRow; --row) {
        if (last.rowBytes(row).find_first_not_of(std::string(" \0", 2)) != std::string::npos) {
            lastRow = row;
            break;
        }
    }
    std::string text;
    for (int row = 1; row <= lastRow; ++row) {
        std::string line = last.rowText(row);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace zeph
