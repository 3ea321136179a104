/*
 * Cuts a terminal's byte stream into DOS key strings. Bytes gather in buffer_, and decode looks at
 * the first one to choose between escape sequences, UTF-8 and ordinary characters, queueing
 * finished keys for next. The helpers for the first two return false when more bytes are needed
 * and then leave the buffer as it was. A caller feeds bytes, takes keys, and calls flush when
 * waiting() stays true too long; flush runs the same decoding with final set, which settles what
 * was ambiguous.
 */
#include "utility/key_decoder.hpp"

#include <cstring>

#include "utility/cp437.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

// One row of the table: the bytes as sent and the key they mean. The bytes end at a zero, so no
// sequence can hold one.
struct Sequence {
    const char* bytes;
    ScanCode scanCode;
};

// Terminals differ, so one key may have several rows: Home has four. The rows go into a map, so
// their order here does not matter.
constexpr Sequence kBuiltIn[] = {
    {"\033[A", ScanCode::Up},          {"\033[B", ScanCode::Down},         {"\033[C", ScanCode::Right},
    {"\033[D", ScanCode::Left},        {"\033OA", ScanCode::Up},           {"\033OB", ScanCode::Down},
    {"\033OC", ScanCode::Right},       {"\033OD", ScanCode::Left},         {"\033[H", ScanCode::Home},
    {"\033[F", ScanCode::End},         {"\033OH", ScanCode::Home},         {"\033OF", ScanCode::End},
    {"\033[1~", ScanCode::Home},       {"\033[4~", ScanCode::End},         {"\033[7~", ScanCode::Home},
    {"\033[8~", ScanCode::End},        {"\033[2~", ScanCode::Insert},      {"\033[3~", ScanCode::Delete},
    {"\033[5~", ScanCode::PgUp},       {"\033[6~", ScanCode::PgDn},        {"\033[Z", ScanCode::ShiftTab},
    {"\033OP", ScanCode::F1},          {"\033OQ", ScanCode::F2},           {"\033OR", ScanCode::F3},
    {"\033OS", ScanCode::F4},          {"\033[11~", ScanCode::F1},         {"\033[12~", ScanCode::F2},
    {"\033[13~", ScanCode::F3},        {"\033[14~", ScanCode::F4},         {"\033[15~", ScanCode::F5},
    {"\033[17~", ScanCode::F6},        {"\033[18~", ScanCode::F7},         {"\033[19~", ScanCode::F8},
    {"\033[20~", ScanCode::F9},        {"\033[21~", ScanCode::F10},        {"\033[23~", ScanCode::F11},
    {"\033[24~", ScanCode::F12},       {"\033[[A", ScanCode::F1},          {"\033[[B", ScanCode::F2},
    {"\033[[C", ScanCode::F3},         {"\033[[D", ScanCode::F4},          {"\033[[E", ScanCode::F5},
    {"\033[1;5D", ScanCode::CtrlLeft}, {"\033[1;5C", ScanCode::CtrlRight}, {"\033[1;5F", ScanCode::CtrlEnd},
    {"\033[1;5H", ScanCode::CtrlHome}, {"\033[5;5~", ScanCode::CtrlPgUp},  {"\033[6;5~", ScanCode::CtrlPgDn},
    {"\033[1;5A", ScanCode::CtrlUp},   {"\033[1;5B", ScanCode::CtrlDown},  {"\033Od", ScanCode::CtrlLeft},
    {"\033Oc", ScanCode::CtrlRight},   {"\033[1;3D", ScanCode::AltLeft},   {"\033[1;3C", ScanCode::AltRight},
    {"\033[1;3A", ScanCode::AltUp},    {"\033[1;3B", ScanCode::AltDown},   {"\033[1;2P", ScanCode::ShiftF1},
    {"\033[1;2Q", ScanCode::ShiftF2},  {"\033[1;2R", ScanCode::ShiftF3},   {"\033[1;2S", ScanCode::ShiftF4},
};

// Alt+letter arrives as Escape and the letter: the DOS scan codes of the letters.
int altScanCode(char c) {
    // Scan codes run on by one along a keyboard row, so a letter's code is its row's first plus
    // its place: s becomes S, row 1, place 1, 30 + 1 = 31, which is AltS.
    static constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr ScanCode kFirst[] = {ScanCode::AltQ, ScanCode::AltA, ScanCode::AltZ};
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    // Keeps character 0 away from strchr, which would find it at the end of the row's string.
    if (upper >= 'A' && upper <= 'Z') {
        for (int r = 0; r < 3; ++r) {
            if (const char* at = std::strchr(kRows[r], upper)) {
                return static_cast<int>(kFirst[r]) + static_cast<int>(at - kRows[r]);
            }
        }
    }
    // Alt+1 to Alt+9, then Alt+0.
    if (c >= '1' && c <= '9') return static_cast<int>(ScanCode::Alt1) + (c - '1');
    // 0 stands after 9 on the keyboard: 120 + 9 = 129.
    if (c == '0') return static_cast<int>(ScanCode::Alt1) + 9;
    // No scan code here is 0, so 0 can mean that the character is no Alt key.
    return 0;
}

// The bytes from @ to ~ end a control sequence; its parameters, such as digits and semicolons, lie
// below them.
bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

// Built at the first call and then shared, so further decoders cost no second copy.
const std::map<std::string, std::string>& commonSequences() {
    static const std::map<std::string, std::string> sequences = [] {
        std::map<std::string, std::string> all;
        for (const Sequence& s : kBuiltIn) all[s.bytes] = extendedKey(s.scanCode);
        return all;
    }();
    return sequences;
}

}  // namespace

KeyDecoder::KeyDecoder() = default;

// A later call with the same bytes replaces the earlier key.
void KeyDecoder::addSequence(const std::string& bytes, const std::string& key) {
    // A single byte is an ordinary key, never a sequence.
    if (bytes.size() >= 2 && !key.empty()) own_[bytes] = key;
}

// The longest of the sequences that the buffer begins with, and whether a longer one could
// still come.
void KeyDecoder::match(const std::map<std::string, std::string>& sequences, std::size_t& matched, std::string& key,
                       bool& couldGrow) const {
    for (const auto& [bytes, sequenceKey] : sequences) {
        if (bytes.size() <= buffer_.size()) {
            // Strictly longer, so a match the caller already holds is not displaced by one of
            // equal length. longestKnown relies on this.
            if (bytes.size() > matched && buffer_.compare(0, bytes.size(), bytes) == 0) {
                matched = bytes.size();
                key = sequenceKey;
            }
        } else if (bytes.compare(0, buffer_.size(), buffer_) == 0) {
            // Set but never cleared, so the answers for both maps add up.
            couldGrow = true;
        }
    }
}

void KeyDecoder::feed(std::string_view bytes) {
    buffer_.append(bytes);
    decode(false);
}

void KeyDecoder::flush() { decode(true); }

// Leaves key untouched when no key is queued.
bool KeyDecoder::next(std::string& key) {
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

// The longest known sequence the buffer starts with; the terminal's own sequences win over the
// common ones of the same length. couldGrow: a longer one may still come.
std::size_t KeyDecoder::longestKnown(std::string& key, bool& couldGrow) const {
    std::size_t matched = 0;
    match(own_, matched, key, couldGrow);
    // The search of the common table starts from the length already matched: after one of the
    // terminal's own sequences of 3 bytes, a common one needs at least 4 to win.
    std::size_t common = matched;
    std::string commonKey;
    match(commonSequences(), common, commonKey, couldGrow);
    if (common > matched) {
        matched = common;
        key = commonKey;
    }
    return matched;
}

// Escape and '[' or 'O': a sequence this decoder does not know is skipped whole, up to its final
// byte; cut short, the Escape is taken as typed.
bool KeyDecoder::skipUnknownSequence(bool final) {
    // Index 2 is the first byte after the introducer. After 'O' that byte is the last one; after
    // '[' the scan runs to the final byte. For Escape [1;7D followed by x, end stops at 5, six
    // bytes go and x stays.
    std::size_t end = 2;
    if (buffer_[1] == '[') {
        while (end < buffer_.size() && !isFinalByte(static_cast<unsigned char>(buffer_[end]))) ++end;
    }
    if (end < buffer_.size()) {
        buffer_.erase(0, end + 1);
        return true;
    }
    if (!final) return false;
    emitEscape();  // then '[' or 'O' as typed
    return true;
}

void KeyDecoder::emitEscape() {
    emit(std::string(1, kEscape));
    buffer_.erase(0, 1);
}

// Needs an Escape at the front of the buffer. With final set it never returns false, so flush
// cannot leave an Escape waiting.
bool KeyDecoder::decodeEscape(bool final) {
    std::string key;
    bool couldGrow = false;
    const std::size_t matched = longestKnown(key, couldGrow);
    // Comes before the match is used: even a complete sequence waits while a longer known one
    // begins with the same bytes. A lone Escape begins them all, so it waits for flush.
    if (couldGrow && !final) return false;
    if (matched > 0) {
        emit(key);
        buffer_.erase(0, matched);
        return true;
    }
    // Must precede the reading of buffer_[1], which a lone Escape does not have.
    if (buffer_.size() == 1) {
        if (final) emitEscape();
        return final;
    }
    const char second = buffer_[1];
    // Stands before the Alt test because 'O' is a letter too and would be taken for Alt+O.
    if (second == '[' || second == 'O') return skipUnknownSequence(final);
    // Escape and x give 44 + 1 = 45, AltX, and both bytes are used up.
    if (const int scan = altScanCode(second)) {
        emit(extendedKey(scan));
        buffer_.erase(0, 2);
        return true;
    }
    // Only the Escape goes; the byte after it is decoded afresh, so a second Escape can still
    // start a sequence.
    emitEscape();
    return true;
}

bool KeyDecoder::decodeUtf8(bool final) {
    char32_t ch = 0;
    std::size_t length = 0;
    // Qualified with the namespace because the member function of the same name hides the free
    // one.
    const Utf8 result = zeph::decodeUtf8(buffer_, ch, length);
    if (result == Utf8::Partial && !final) return false;
    // length must be at least 1 here, or decode would meet the same byte again without end.
    buffer_.erase(0, length);
    if (result != Utf8::Whole) return true;  // broken or cut short: dropped
    const int code = unicodeToCp437(ch);
    // Lower codes would be mistaken for control keys: a character 13 is the same string as Enter.
    if (code >= 32) emit(std::string(1, static_cast<char>(code)));
    return true;
}

void KeyDecoder::decode(bool final) {
    while (!buffer_.empty()) {
        const auto b = static_cast<unsigned char>(buffer_[0]);
        if (b == 0x1B) {
            // What is left stays in buffer_ for the next feed or flush.
            if (!decodeEscape(final)) return;
        } else if (b >= 0x80) {
            if (!decodeUtf8(final)) return;
        } else {
            // Byte 127, which many terminals send for Backspace, becomes 8. A zero byte is
            // dropped, since keyFirst would take it for the start of an extended key.
            buffer_.erase(0, 1);
            if (b == 0x7F) {
                emit(std::string(1, kBackspace));
            } else if (b != 0) {
                emit(std::string(1, static_cast<char>(b)));
            }
        }
    }
}

}  // namespace zeph
