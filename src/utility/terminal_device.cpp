// The real terminal: its modes, its input, its size and its signals; the screen writer decides
// what to send, the terminal description how.
#include "utility/terminal_device.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "utility/cp437.hpp"
#include "utility/key_decoder.hpp"
#include "utility/keys.hpp"
#include "utility/program_end.hpp"
#include "utility/screen_writer.hpp"
#include "utility/terminfo.hpp"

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

struct NamedKey {
    const char* capability;
    ScanCode scanCode;
};

// The terminal description's names of the keys the program knows, with their DOS scan codes.
constexpr NamedKey kNamedKeys[] = {
    {"kcuu1", ScanCode::Up},        {"kcud1", ScanCode::Down},      {"kcub1", ScanCode::Left},
    {"kcuf1", ScanCode::Right},     {"khome", ScanCode::Home},      {"kend", ScanCode::End},
    {"kpp", ScanCode::PgUp},        {"knp", ScanCode::PgDn},        {"kich1", ScanCode::Insert},
    {"kdch1", ScanCode::Delete},    {"kcbt", ScanCode::ShiftTab},   {"ka1", ScanCode::Home},
    {"ka3", ScanCode::PgUp},        {"kb2", ScanCode::Centre},      {"kc1", ScanCode::End},
    {"kc3", ScanCode::PgDn},        {"kf11", ScanCode::F11},        {"kf12", ScanCode::F12},
    {"kLFT5", ScanCode::CtrlLeft},  {"kRIT5", ScanCode::CtrlRight}, {"kEND5", ScanCode::CtrlEnd},
    {"kHOM5", ScanCode::CtrlHome},  {"kPRV5", ScanCode::CtrlPgUp},  {"kNXT5", ScanCode::CtrlPgDn},
    {"kUP5", ScanCode::CtrlUp},     {"kDN5", ScanCode::CtrlDown},   {"kIC5", ScanCode::CtrlInsert},
    {"kDC5", ScanCode::CtrlDelete}, {"kLFT3", ScanCode::AltLeft},   {"kRIT3", ScanCode::AltRight},
    {"kUP3", ScanCode::AltUp},      {"kDN3", ScanCode::AltDown},    {"kHOM3", ScanCode::AltHome},
    {"kEND3", ScanCode::AltEnd},    {"kPRV3", ScanCode::AltPgUp},   {"kNXT3", ScanCode::AltPgDn},
};

// Writes all of it to the terminal; a terminal that went away is found when input is read.
void send(const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// The locale's character set, as the program set it from the environment at start-up.
bool localeIsUtf8() {
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8" || codeset == "UTF8";
}

TerminalCodes codesFromDescription() {
    TerminalCodes c;
    c.moveTo = [](int row, int column) { return terminfo::with("cup", row, column); };
    if (!terminfo::text("hpa").empty()) c.moveToColumn = [](int column) { return terminfo::with("hpa", column); };
    if (!terminfo::text("vpa").empty()) c.moveToRow = [](int row) { return terminfo::with("vpa", row); };
    if (!terminfo::text("csr").empty())
        c.scrollRegion = [](int top, int bottom) { return terminfo::with("csr", top, bottom); };
    if (!terminfo::text("cuu").empty()) c.up = [](int n) { return terminfo::with("cuu", n); };
    if (!terminfo::text("cud").empty()) c.down = [](int n) { return terminfo::with("cud", n); };
    if (!terminfo::text("cub").empty()) c.left = [](int n) { return terminfo::with("cub", n); };
    if (!terminfo::text("cuf").empty()) c.right = [](int n) { return terminfo::with("cuf", n); };
    c.left1 = terminfo::text("cub1");
    c.foreground = [](int colour) { return terminfo::with("setaf", colour); };
    c.background = [](int colour) { return terminfo::with("setab", colour); };
    c.reset = terminfo::text("sgr0");
    c.bold = terminfo::text("bold");
    c.reverse = terminfo::text("rev");
    c.blink = terminfo::text("blink");
    c.scrollUp = terminfo::text("ind");
    c.scrollDown = terminfo::text("ri");
    c.clear = terminfo::text("clear");
    c.hideCursor = terminfo::text("civis");
    c.showCursor = terminfo::text("cnorm");
    c.backColourErase = terminfo::flag("bce");
    c.wrapsAtLastCell = terminfo::flag("am") && !terminfo::flag("xenl");
    c.utf8 = localeIsUtf8();
    c.lineSetOn = terminfo::text("smacs");
    c.lineSetOff = terminfo::text("rmacs");
    c.lineSetMap = terminfo::text("acsc");
    return c;
}

// NO_COLOR, or a terminal without ANSI colours: attributes only.
ColourMode colourModeOfTerminal() {
    const char* noColour = std::getenv("NO_COLOR");
    const bool ansi = !terminfo::text("setaf").empty() && !terminfo::text("setab").empty();
    const int colours = terminfo::number("colors");
    if ((noColour != nullptr && *noColour != '\0') || !ansi || colours < 8) return ColourMode::None;
    return colours >= 16 ? ColourMode::Sixteen : ColourMode::Eight;
}

constexpr int kEscapeWaitMs = 25;  // how long a lone Escape waits for the rest of a sequence

}  // namespace

struct TerminalDevice::Impl {
    bool started = false;
    bool colour = false;
    KeyDecoder decoder;
    std::optional<ScreenWriter> writer;
    int rows = kRows, columns = kColumns;
    bool tooSmallShown = false;
    bool cursorStyle = false;  // the terminal sets the cursor's shape (terminfo Ss)
    std::string enterBytes, leaveBytes, bell;
    std::optional<CursorShape> shownShape;
    termios found{};
    bool foundModes = false;
    struct sigaction previous[kHandledSignals.size()]{};
    struct sigaction previousFatal[kFatalSignals.size()]{};

    void start();
    void loadDescription();
    void enter();
    void leave();
    std::string leaving() const;
    void bindKeys();
    void draw(const Screen& screen);
    void drawSizeMessage();
    void readSize();
    bool tooSmall() const { return rows < kRows || columns < kColumns; }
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
    foundModes = ::tcgetattr(STDIN_FILENO, &found) == 0;
    fatalRestore.modes = found;
    fatalRestore.armed = foundModes;
    loadDescription();
    readSize();
    bindKeys();
    prepareFatalRestore();
    installSignals();
    enter();
    started = true;
}

void TerminalDevice::Impl::loadDescription() {
    std::string why;
    if (!terminfo::load(why)) {
        const std::string reason = unusableTerminal();
        throw ProgramEnd{1, reason.empty() ? "the terminal could not be set up" : reason};
    }
    const ColourMode mode = colourModeOfTerminal();
    colour = mode != ColourMode::None;
    writer.emplace(codesFromDescription(), mode);
    // The keys are read and decoded here; keypad mode only makes the terminal send the sequences
    // its description names.
    // enacs readies the line set on the terminals that need it before smacs works.
    enterBytes = terminfo::text("smcup") + terminfo::text("smkx") + (localeIsUtf8() ? "" : terminfo::text("enacs"));
    leaveBytes = terminfo::text("cnorm") + terminfo::text("rmkx") + terminfo::text("rmcup");
    bell = terminfo::text("bel");
    cursorStyle = !terminfo::text("Ss").empty();
}

// Raw input without echo, Enter as CR, and output as sent: no LF becomes CR LF.
void TerminalDevice::Impl::enter() {
    if (foundModes) {
        termios modes = found;
        modes.c_iflag &= ~static_cast<tcflag_t>(IXON | BRKINT | PARMRK | ICRNL | INLCR);
        modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO | ECHONL);
        modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        modes.c_cc[VMIN] = 1;
        modes.c_cc[VTIME] = 0;
        ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes);
    }
    send(enterBytes);
    writer->forget();
}

// The attributes reset, the whole terminal one scroll region again, then the description's own.
std::string TerminalDevice::Impl::leaving() const {
    const std::string lineSetOff = localeIsUtf8() ? std::string() : terminfo::text("rmacs");
    return lineSetOff + terminfo::text("sgr0") + (rows > 0 ? terminfo::with("csr", 0, rows - 1) : std::string()) +
        leaveBytes;
}

void TerminalDevice::Impl::leave() {
    send(leaving());
    if (foundModes) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &found);
}

void TerminalDevice::Impl::prepareFatalRestore() {
    const std::string bytes = leaving() + "\r\n";
    fatalRestore.length = std::min(bytes.size(), fatalRestore.bytes.size());
    std::copy_n(bytes.begin(), fatalRestore.length, fatalRestore.bytes.begin());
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
        decoder.addSequence(terminfo::text(named.capability), extendedKey(named.scanCode));
    }
    for (int f = 1; f <= 10; ++f) {
        const std::string name = "kf" + std::to_string(f);
        decoder.addSequence(terminfo::text(name.c_str()), extendedKey(static_cast<int>(ScanCode::F1) + f - 1));
    }
    decoder.addSequence(terminfo::text("kent"), std::string(1, kEnter));
}

void TerminalDevice::Impl::draw(const Screen& screen) {
    if (tooSmall()) {
        drawSizeMessage();
        return;
    }
    if (tooSmallShown) {
        writer->forget();
        tooSmallShown = false;
    }
    std::string bytes = writer->update(screen);
    if (cursorStyle && screen.cursorVisible() && shownShape != screen.cursorShape()) {
        // DECSCUSR: 1 blinking block, 3 blinking underline.
        bytes += terminfo::with("Ss", screen.cursorShape() == CursorShape::Block ? 1 : 3);
        shownShape = screen.cursorShape();
    }
    send(bytes);
}

void TerminalDevice::Impl::drawSizeMessage() {
    const std::string by = localeIsUtf8() ? "\u00d7" : "x";
    const std::string need = "zeph needs a terminal of at least 80 " + by + " 25.";
    const std::string found =
        "This one is " + std::to_string(columns) + " " + by + " " + std::to_string(rows) + ": make the window larger.";
    const int row = rows > 2 ? rows / 2 - 1 : 0;
    send(terminfo::text("sgr0") + terminfo::text("clear") + terminfo::with("cup", row, 0) + need +
         terminfo::with("cup", row + 1, 0) + found);
    writer->forget();
    tooSmallShown = true;
}

void TerminalDevice::Impl::readSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    } else {
        rows = std::max(terminfo::number("lines"), 0);
        columns = std::max(terminfo::number("cols"), 0);
    }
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
    readSize();
    prepareFatalRestore();
    writer->forget();
    if (screen != nullptr) draw(*screen);
}

// Gives the terminal back and stops as SIGTSTP would; when the shell continues the program, the
// terminal is taken again and the screen drawn anew.
void TerminalDevice::Impl::suspend(const Screen* screen) {
    leave();
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
    enter();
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
    if (cursorStyle && shownShape) send("\033[0 q");
    leave();
    terminfo::unload();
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
    std::string why;
    if (!terminfo::load(why)) {
        return named + " is not known here: set TERM to your terminal's type, such as xterm-256color";
    }
    const bool placesCursor = !terminfo::text("cup").empty() && !terminfo::flag("hc");
    terminfo::unload();
    if (placesCursor) return {};
    return "TERM=" + std::string(type != nullptr ? type : "") +
        " cannot place the cursor: set TERM to your terminal's type";
}

void TerminalDevice::show(const Screen& screen) {
    impl_->start();
    impl_->draw(screen);
}

void TerminalDevice::tone(int, double) {
    // The terminal has one sound: its bell.
    if (impl_->started) send(impl_->bell.empty() ? std::string("\a") : impl_->bell);
}

void TerminalDevice::pause(int ticks) {
    if (ticks <= 0) return;
    const double seconds = ticks / 18.2;
    timespec delay{static_cast<time_t>(seconds), static_cast<long>((seconds - static_cast<long>(seconds)) * 1e9)};
    while (::nanosleep(&delay, &delay) != 0 && errno == EINTR) {}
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
