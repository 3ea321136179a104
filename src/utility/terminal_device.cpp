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
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "utility/cp437.hpp"
#include "utility/key_decoder.hpp"
#include "utility/keys.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

// Signals arrive through this pipe and are acted on where the program waits for a key.
int signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Acted on where the program waits for a key: the first three end the program, SIGWINCH
// redraws at the new size, SIGTSTP suspends with the terminal given back, SIGCONT repaints.
constexpr std::array<int, 6> kHandledSignals = {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT};
// These cannot wait: the terminal is given back inside the handler, then the default action
// (a core dump, say) happens as it would have.
constexpr std::array<int, 6> kFatalSignals = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the fatal-signal handler writes and sets: prepared while the terminal is taken over,
// since a handler may only write bytes and set the terminal's modes.
struct FatalRestore {
    std::array<char, 512> bytes{};
    std::size_t length = 0;
    termios modes{};
    bool armed = false;
};
FatalRestore fatalRestore;

int appendRestoreByte(int c) {
    if (fatalRestore.length < fatalRestore.bytes.size()) fatalRestore.bytes[fatalRestore.length++] = static_cast<char>(c);
    return c;
}

void onFatalSignal(int signal) {
    if (fatalRestore.armed) {
        [[maybe_unused]] ssize_t n = ::write(STDOUT_FILENO, fatalRestore.bytes.data(), fatalRestore.length);
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &fatalRestore.modes);
    }
    // Installed with SA_RESETHAND: raised again, the signal does what it does by default.
    ::raise(signal);
}

constexpr char kCtrlC = 3;
constexpr char kCtrlZ = 26;

// DOS colour n is ANSI colour {0,4,2,6,1,5,3,7}[n & 7] plus 8 for the bright half.
int ansiColour(int dos) {
    static constexpr std::array<int, 8> kAnsi = {0, 4, 2, 6, 1, 5, 3, 7};
    return kAnsi[static_cast<std::size_t>(dos & 7)] + (dos & 8);
}

struct NamedKey {
    const char* capability;
    int scanCode;
};

// The terminal description's names of the keys the program knows, with their DOS scan codes.
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", 72},  {"kcud1", 80},  {"kcub1", 75},  {"kcuf1", 77},  {"khome", 71},  {"kend", 79},
    {"kpp", 73},    {"knp", 81},    {"kich1", 82},  {"kdch1", 83},  {"kcbt", 15},   {"ka1", 71},
    {"ka3", 73},    {"kb2", 76},    {"kc1", 79},    {"kc3", 81},    {"kf11", 133},  {"kf12", 134},
    {"kLFT5", 115}, {"kRIT5", 116}, {"kEND5", 117}, {"kHOM5", 119}, {"kPRV5", 132}, {"kNXT5", 118},
    {"kUP5", 141},  {"kDN5", 145},  {"kIC5", 146},  {"kDC5", 147},  {"kLFT3", 155}, {"kRIT3", 157},
    {"kUP3", 152},  {"kDN3", 160},  {"kHOM3", 151}, {"kEND3", 159}, {"kPRV3", 153}, {"kNXT3", 161},
};

constexpr int kEscapeWaitMs = 25;  // how long a lone Escape waits for the rest of a sequence

bool validString(const char* s) { return s != nullptr && s != reinterpret_cast<const char*>(-1); }

}  // namespace

struct TerminalDevice::Impl {
    bool started = false;
    bool colour = false;
    bool sixteenColours = false;
    KeyDecoder decoder;
    ScreenCells front{};
    bool frontValid = false;
    bool tooSmallShown = false;
    const char* cursorStyle = nullptr;  // terminfo Ss
    std::optional<CursorShape> shownShape;
    std::optional<bool> shownVisible;
    struct sigaction previous[kHandledSignals.size()]{};
    struct sigaction previousFatal[kFatalSignals.size()]{};

    void start();
    void bindKeys();
    attr_t attributesFor(std::uint8_t attr, short& pair) const;
    void draw(const Screen& screen);
    void drawSizeMessage();
    void placeCursor(const Screen& screen);
    bool tooSmall() const { return LINES < kRows || COLS < kColumns; }
    bool readInput(int timeoutMs);
    std::string nextKey(int timeoutMs);
    void handleSignals(const Screen* screen);
    void resize(const Screen* screen);
    void suspend(const Screen* screen);
    void prepareFatalRestore();
    void installSignals();
    void restore();
    // Ctrl+C and Ctrl+Z arrive as bytes in raw mode: they do what a terminal would have them do.
    std::string actOnControlKeys(std::string key, const Screen* screen);
};

void TerminalDevice::Impl::start() {
    if (started) return;
    std::setlocale(LC_ALL, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    fatalRestore.armed = ::tcgetattr(STDIN_FILENO, &fatalRestore.modes) == 0;
    set_escdelay(25);
    // newterm, unlike initscr, lets an unknown terminal type be reported instead of exiting.
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        const std::string why = unusableTerminal();
        throw ProgramEnd{1, why.empty() ? "the terminal could not be set up" : why};
    }
    raw();
    noecho();
    nonl();
    // The keys are read and decoded here, not by the library; keypad mode only makes the
    // terminal send the sequences its description names.
    keypad(stdscr, TRUE);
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
    prepareFatalRestore();
    installSignals();
    started = true;
}

void TerminalDevice::Impl::prepareFatalRestore() {
    fatalRestore.length = 0;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
        const char* sequence = tigetstr(const_cast<char*>(name));
        if (validString(sequence)) tputs(sequence, 1, appendRestoreByte);
    }
    for (char c : std::string_view("\r\n")) appendRestoreByte(c);
}

void TerminalDevice::Impl::installSignals() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
            struct sigaction action {};
            action.sa_handler = onSignal;
            sigemptyset(&action.sa_mask);
            sigaction(kHandledSignals[i], &action, &previous[i]);
        }
    }
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onFatalSignal;
        action.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i], &action, &previousFatal[i]);
    }
}

void TerminalDevice::Impl::bindKeys() {
    for (const NamedKey& named : kNamedKeys) {
        const char* sequence = tigetstr(const_cast<char*>(named.capability));
        if (validString(sequence)) decoder.addSequence(sequence, extendedKey(named.scanCode));
    }
    for (int f = 1; f <= 10; ++f) {
        const std::string name = "kf" + std::to_string(f);
        const char* sequence = tigetstr(const_cast<char*>(name.c_str()));
        if (validString(sequence)) decoder.addSequence(sequence, extendedKey(58 + f));
    }
    const char* enter = tigetstr(const_cast<char*>("kent"));
    if (validString(enter)) decoder.addSequence(enter, std::string(1, kEnter));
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

// Reads what the terminal has sent, waiting up to timeoutMs (-1: until something comes). False
// when nothing came in time.
bool TerminalDevice::Impl::readInput(int timeoutMs) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, signalPipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready <= 0) return false;
    if ((fds[1].revents & POLLIN) != 0) return true;  // a signal: the caller looks at it
    if ((fds[0].revents & POLLIN) != 0) {
        char bytes[4096];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n > 0) {
            decoder.feed(std::string_view(bytes, static_cast<std::size_t>(n)));
            return true;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    }
    throw ProgramEnd{128 + SIGHUP, "the terminal went away"};
}

// The next key within timeoutMs, or empty. A lone Escape becomes the Escape key when the rest of
// a sequence does not follow in time.
std::string TerminalDevice::Impl::nextKey(int timeoutMs) {
    std::string key;
    if (decoder.next(key)) return key;
    if (decoder.waiting() && !readInput(kEscapeWaitMs)) decoder.flush();
    if (decoder.next(key)) return key;
    if (readInput(timeoutMs)) decoder.next(key);
    return key;
}

void TerminalDevice::Impl::resize(const Screen* screen) {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        resizeterm(size.ws_row, size.ws_col);
    }
    frontValid = false;
    clearok(curscr, TRUE);
    if (screen != nullptr) draw(*screen);
}

// Gives the terminal back and stops as SIGTSTP would; when the shell continues the program, the
// terminal is taken again and the screen drawn anew.
void TerminalDevice::Impl::suspend(const Screen* screen) {
    endwin();
    struct sigaction stop {}, ours {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    resize(screen);
}

// Signals that arrived: a resize or a continue redraws, a stop suspends, the others end the
// program.
void TerminalDevice::Impl::handleSignals(const Screen* screen) {
    char signals[16];
    for (ssize_t n; (n = ::read(signalPipe[0], signals, sizeof signals)) > 0;) {
        for (ssize_t i = 0; i < n; ++i) {
            if (signals[i] == SIGWINCH || signals[i] == SIGCONT) {
                resize(screen);
            } else if (signals[i] == SIGTSTP) {
                suspend(screen);
            } else {
                throw ProgramEnd{128 + signals[i], {}};
            }
        }
    }
}

std::string TerminalDevice::Impl::actOnControlKeys(std::string key, const Screen* screen) {
    if (key.size() != 1) return key;
    if (key[0] == kCtrlC) throw ProgramEnd{128 + SIGINT, {}};
    if (key[0] == kCtrlZ) {
        suspend(screen);
        return {};
    }
    return key;
}

void TerminalDevice::Impl::restore() {
    if (!started) return;
    if (cursorStyle != nullptr && shownShape) {
        std::fputs("\033[0 q", stdout);
        std::fflush(stdout);
    }
    curs_set(1);
    endwin();
    fatalRestore.armed = false;
    for (std::size_t i = 0; i < kFatalSignals.size(); ++i) sigaction(kFatalSignals[i], &previousFatal[i], nullptr);
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) sigaction(kHandledSignals[i], &previous[i], nullptr);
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
        impl_->handleSignals(&screen);
        std::string key = impl_->actOnControlKeys(impl_->nextKey(-1), &screen);
        // Keys typed at a screen too small to show the program would act unseen.
        if (!key.empty() && !impl_->tooSmall()) return key;
    }
}

std::string TerminalDevice::pollKey() {
    if (!impl_->started) return {};
    impl_->handleSignals(nullptr);
    return impl_->actOnControlKeys(impl_->nextKey(0), nullptr);
}

std::string unusableTerminal() {
    const char* type = std::getenv("TERM");
    const std::string named = std::string("the terminal type \"") + (type != nullptr ? type : "") + "\"";
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) {
        return named + " is not known here: set TERM to your terminal's type, such as xterm-256color";
    }
    const bool placesCursor = validString(tigetstr(const_cast<char*>("cup"))) && tigetflag(const_cast<char*>("hc")) <= 0;
    del_curterm(cur_term);
    cur_term = nullptr;
    if (placesCursor) return {};
    return "TERM=" + std::string(type != nullptr ? type : "") + " cannot place the cursor: set TERM to your terminal's type";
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
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {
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
