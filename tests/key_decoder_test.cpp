/*
 * Feeds raw terminal bytes to KeyDecoder and checks the DOS key strings that next() hands out in
 * order. Bytes may arrive in any portions: an incomplete escape sequence or UTF-8 character is
 * held until the rest comes, or until flush() says that nothing more will.
 */
#include <gtest/gtest.h>

#include "utility/key_decoder.hpp"
#include "utility/keys.hpp"

namespace zeph {
namespace {

// Without the flush an unfinished sequence such as Escape and "[" would still be held, and next()
// would return false with those bytes unread.
std::vector<std::string> decodeAll(const std::string& bytes, bool flush = true) {
    KeyDecoder decoder;
    decoder.feed(bytes);
    if (flush) decoder.flush();
    std::vector<std::string> keys;
    for (std::string key; decoder.next(key);) keys.push_back(key);
    return keys;
}

std::string ext(int scan) { return extendedKey(scan); }

TEST(KeyDecoder, BytesBecomeDosKeyStrings) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> keys;
    };
    // After the flush an unfinished sequence comes apart into single keys, while a complete but
    // unknown one vanishes. In broken UTF-8 only the bad bytes go: 0xC3 is dropped because "("
    // cannot continue it, and "(" itself is kept.
    const Case cases[] = {
        {"letters and Enter", "aB\r", {"a", "B", "\r"}},
        {"Backspace as DEL", "\x7f", {"\b"}},
        {"control keys", "\x15\x18\t", {"\x15", "\x18", "\t"}},
        {"arrows in both modes", "\033[A\033OB\033[C\033OD", {ext(72), ext(80), ext(77), ext(75)}},
        {"home, end, paging, insert, delete",
         "\033[H\033[4~\033[5~\033[6~\033[2~\033[3~",
         {ext(71), ext(79), ext(73), ext(81), ext(82), ext(83)}},
        {"function keys", "\033OP\033[15~\033[21~\033[24~", {ext(59), ext(63), ext(68), ext(134)}},
        {"Ctrl+arrows, Ctrl+End, Ctrl+PgUp",
         "\033[1;5D\033[1;5C\033[1;5F\033[5;5~",
         {ext(115), ext(116), ext(117), ext(132)}},
        {"Shift+Tab", "\033[Z", {ext(15)}},
        {"Alt+letters and digits", "\033q\033D\033m\0331\0330", {ext(16), ext(32), ext(50), ext(120), ext(129)}},
        {"a lone Escape", "\033", {"\033"}},
        {"Escape twice", "\033\033", {"\033", "\033"}},
        {"Escape then a punctuation mark", "\033;", {"\033", ";"}},
        {"an unknown sequence is skipped whole", "\033[99;99Xa", {"a"}},
        {"an unfinished sequence", "\033[1;", {"\033", "[", "1", ";"}},
        {"UTF-8 letters of code page 437", "\xc3\xa9\xc3\x9f\xe2\x96\x91", {"\x82", "\xe1", "\xb0"}},
        {"characters code page 437 lacks are dropped",
         "\xe2\x82\xac"
         "a",
         {"a"}},
        {"broken UTF-8 is dropped",
         "\xc3(\x80\xff"
         "b",
         {"(", "b"}},
        {"a NUL is dropped", std::string("x\0y", 3), {"x", "y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeAll(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, APartSequenceWaitsForTheRest) {
    KeyDecoder decoder;
    std::string key;
    decoder.feed("\033[");
    EXPECT_TRUE(decoder.waiting());
    EXPECT_FALSE(decoder.next(key));
    // The parameters alone do not settle the key: the same "1;5" could end in C, D or F, so
    // nothing may come out before the last byte.
    decoder.feed("1;5");
    EXPECT_FALSE(decoder.next(key));
    decoder.feed("C");
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, ext(116));
    EXPECT_FALSE(decoder.waiting());
    decoder.feed("\xe2\x96");
    EXPECT_FALSE(decoder.next(key)) << "half a character waits";
    decoder.feed("\x91");
    ASSERT_TRUE(decoder.next(key));
    EXPECT_EQ(key, "\xb0");
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
    KeyDecoder decoder;
    // Without this call the same bytes give scan code 72, as in the table test above, so an added
    // sequence must win over the built-in one.
    decoder.addSequence("\033[A", ext(80));  // a terminal that says Up where xterm says Down
    decoder.addSequence("\033[1;9Z", ext(15));
    decoder.addSequence("x", ext(1));  // one byte is never a sequence
    decoder.feed("\033[A\033[1;9Zx");
    std::vector<std::string> keys;
    for (std::string key; decoder.next(key);) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{ext(80), ext(15), "x"}));
}

}  // namespace
}  // namespace zeph
