// Turns the bytes a terminal sends into DOS key strings: escape sequences of special keys into
// character 0 and a scan code, UTF-8 into code page 437, Backspace into 8. It holds no terminal
// and does no input itself, so it can be fed any bytes.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <string_view>

namespace zeph {

class KeyDecoder {
public:
    // Knows the common xterm, VT, rxvt and Linux console sequences from the start.
    KeyDecoder();

    // A sequence this terminal sends for a key (from its terminal description); it takes the
    // place of a built-in one with the same bytes.
    void addSequence(const std::string& bytes, const std::string& key);

    void feed(std::string_view bytes);
    // True while the bytes so far could still become a longer sequence (a lone Escape, say).
    bool waiting() const { return !buffer_.empty(); }
    // No more bytes came in time: what waits is taken as typed.
    void flush();
    // The next whole key, if there is one.
    bool next(std::string& key);

private:
    void decode(bool final);
    bool decodeEscape(bool final);
    std::size_t longestKnown(std::string& key, bool& couldGrow) const;
    bool skipUnknownSequence(bool final);
    void emitEscape();
    void match(const std::map<std::string, std::string>& sequences, std::size_t& matched, std::string& key,
               bool& couldGrow) const;
    bool decodeUtf8(bool final);
    void emit(std::string key) { keys_.push_back(std::move(key)); }

    // The terminal's own sequences; the common ones are shared by all decoders.
    std::map<std::string, std::string> own_;
    std::string buffer_;
    std::deque<std::string> keys_;
};

}  // namespace zeph
