#include "utility/key_decoder.hpp"

#include <cstring>

#include "utility/cp437.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

struct Sequence {
    const char* bytes;
    int scanCode;
};

constexpr Sequence kBuiltIn[] = {
    {"\033[A", 72},     {"\033[B", 80},     {"\033[C", 77},     {"\033[D", 75},     {"\033OA", 72},
    {"\033OB", 80},     {"\033OC", 77},     {"\033OD", 75},     {"\033[H", 71},     {"\033[F", 79},
    {"\033OH", 71},     {"\033OF", 79},     {"\033[1~", 71},    {"\033[4~", 79},    {"\033[7~", 71},
    {"\033[8~", 79},    {"\033[2~", 82},    {"\033[3~", 83},    {"\033[5~", 73},    {"\033[6~", 81},
    {"\033[Z", 15},     {"\033OP", 59},     {"\033OQ", 60},     {"\033OR", 61},     {"\033OS", 62},
    {"\033[11~", 59},   {"\033[12~", 60},   {"\033[13~", 61},   {"\033[14~", 62},   {"\033[15~", 63},
    {"\033[17~", 64},   {"\033[18~", 65},   {"\033[19~", 66},   {"\033[20~", 67},   {"\033[21~", 68},
    {"\033[23~", 133},  {"\033[24~", 134},  {"\033[[A", 59},    {"\033[[B", 60},    {"\033[[C", 61},
    {"\033[[D", 62},    {"\033[[E", 63},    {"\033[1;5D", 115}, {"\033[1;5C", 116}, {"\033[1;5F", 117},
    {"\033[1;5H", 119}, {"\033[5;5~", 132}, {"\033[6;5~", 118}, {"\033[1;5A", 141}, {"\033[1;5B", 145},
    {"\033Od", 115},    {"\033Oc", 116},    {"\033[1;3D", 155}, {"\033[1;3C", 157}, {"\033[1;3A", 152},
    {"\033[1;3B", 160}, {"\033[1;2P", 84},  {"\033[1;2Q", 85},  {"\033[1;2R", 86},  {"\033[1;2S", 87},
};

// Alt+letter arrives as Escape and the letter: the DOS scan codes of the letters.
int altScanCode(char c) {
    static constexpr const char* kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr int kFirst[] = {16, 30, 44};
    const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    if (upper >= 'A' && upper <= 'Z') {
        for (int r = 0; r < 3; ++r) {
            if (const char* at = std::strchr(kRows[r], upper)) return kFirst[r] + static_cast<int>(at - kRows[r]);
        }
    }
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    return 0;
}

bool isFinalByte(unsigned char c) { return c >= 0x40 && c <= 0x7E; }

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

void KeyDecoder::addSequence(const std::string& bytes, const std::string& key) {
    // A single byte is an ordinary key, never a sequence.
    if (bytes.size() >= 2 && !key.empty()) own_[bytes] = key;
}

// The longest of the sequences that the buffer begins with, and whether a longer one could
// still come.
void KeyDecoder::match(const std::map<std::string, std::string>& sequences, std::size_t& matched,
                       std::string& key, bool& couldGrow) const {
    for (const auto& [bytes, sequenceKey] : sequences) {
        if (bytes.size() <= buffer_.size()) {
            if (bytes.size() > matched && buffer_.compare(0, bytes.size(), bytes) == 0) {
                matched = bytes.size();
                key = sequenceKey;
            }
        } else if (bytes.compare(0, buffer_.size(), buffer_) == 0) {
            couldGrow = true;
        }
    }
}

void KeyDecoder::feed(std::string_view bytes) {
    buffer_.append(bytes);
    decode(false);
}

void KeyDecoder::flush() { decode(true); }

bool KeyDecoder::next(std::string& key) {
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
}

bool KeyDecoder::decodeEscape(bool final) {
    // The longest known sequence the buffer starts with, or a wait while it may still grow; the
    // terminal's own sequences win over the common ones of the same length.
    std::size_t matched = 0;
    std::string matchedKey;
    bool couldGrow = false;
    match(own_, matched, matchedKey, couldGrow);
    std::size_t common = matched;
    std::string commonKey;
    match(commonSequences(), common, commonKey, couldGrow);
    if (common > matched) {
        matched = common;
        matchedKey = commonKey;
    }
    if (couldGrow && !final) return false;
    if (matched > 0) {
        emit(matchedKey);
        buffer_.erase(0, matched);
        return true;
    }
    if (buffer_.size() == 1) {
        if (!final) return false;
        emit(std::string(1, kEscape));
        buffer_.clear();
        return true;
    }
    const auto second = static_cast<unsigned char>(buffer_[1]);
    if (second == '[' || second == 'O') {
        // An unknown sequence: skip it whole, up to its final byte.
        std::size_t end = 2;
        if (second == '[') {
            while (end < buffer_.size() && !isFinalByte(static_cast<unsigned char>(buffer_[end]))) ++end;
        }
        if (end >= buffer_.size()) {
            if (!final) return false;
            emit(std::string(1, kEscape));  // Escape, then '[' or 'O' as typed
            buffer_.erase(0, 1);
            return true;
        }
        buffer_.erase(0, end + 1);
        return true;
    }
    if (const int scan = altScanCode(static_cast<char>(second))) {
        emit(extendedKey(scan));
        buffer_.erase(0, 2);
        return true;
    }
    emit(std::string(1, kEscape));
    buffer_.erase(0, 1);
    return true;
}

bool KeyDecoder::decodeUtf8(bool final) {
    char32_t ch = 0;
    std::size_t length = 0;
    const Utf8 result = zeph::decodeUtf8(buffer_, ch, length);
    if (result == Utf8::Partial && !final) return false;
    buffer_.erase(0, length);
    if (result != Utf8::Whole) return true;  // broken or cut short: dropped
    const int code = unicodeToCp437(ch);
    if (code >= 32) emit(std::string(1, static_cast<char>(code)));
    return true;
}

void KeyDecoder::decode(bool final) {
    while (!buffer_.empty()) {
        const auto b = static_cast<unsigned char>(buffer_[0]);
        if (b == 0x1B) {
            if (!decodeEscape(final)) return;
        } else if (b >= 0x80) {
            if (!decodeUtf8(final)) return;
        } else {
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
