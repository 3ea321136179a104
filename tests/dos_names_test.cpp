#include <gtest/gtest.h>

#include "utility/dos_names.hpp"

namespace zeph {
namespace {

TEST(DosNames, PlainNamesAndFolders) {
    for (const char* good : {"A", "DOOM.WAD", "ABCDEFGH.ZIP", "MY-MAP_1.WAD", "X.", "{1}.$$$", "~A"}) {
        EXPECT_TRUE(isPlainDosName(good)) << good;
    }
    for (const char* bad : {"",    ".",   "..",   ".WAD", "ABCDEFGHI.WAD", "A.WADX", "A.B.C", "A\\B", "A/B",
                            "C:A", "A*",  "A?",   "A B",  "A\tB",          "A<B",    "A>B",   "A|B",  "A&B",
                            "A^B", "A%B", "A\"B", "A;B",  "A,B",           "A=B",    "A+B",   "A[B]"}) {
        EXPECT_FALSE(isPlainDosName(bad)) << bad;
    }
    for (const char* device : {"EMMXXXX0", "mscd001.zip", "COM1.ZIP", "LPT9", "CLOCK$.X"}) {
        EXPECT_FALSE(isPlainDosName(device)) << device;
    }
    for (const char* good : {"MUSIC", "SOUNDS\\DOOM2", "A\\B\\C"}) EXPECT_TRUE(isPlainDosFolder(good)) << good;
    for (const char* bad : {"", "\\MUSIC", "MUSIC\\", "C:\\MUSIC", "MUSIC\\..", "..\\X", "A\\\\B", "MU SIC"}) {
        EXPECT_FALSE(isPlainDosFolder(bad)) << bad;
    }
}

}  // namespace
}  // namespace zeph
