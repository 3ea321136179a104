#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue_lines.hpp"
#include "control/main_control.hpp"
#include "screen_fixture.hpp"
#include "shell/error_handler.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kUp;
using test::MenuHarness;

TEST(ErrorHandler, EachKnownNumberShowsItsPanelThenTheMainMenuReturns) {
    struct Case {
        int code;
        int top, left, bottom, right;
        int row, column;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        {.code = 24, .top = 10, .left = 20, .bottom = 15, .right = 60, .row = 11, .column = 22,
         .text = "ARE YOU SURE YOUR PRINTER IS ONLINE?"},
        {.code = 52, .top = 12, .left = 28, .bottom = 14, .right = 52, .row = 13, .column = 30,
         .text = "BAD FILE NAME ERROR"},
        {.code = 53, .top = 12, .left = 8,  .bottom = 14, .right = 72, .row = 13, .column = 10,
         .text = "A FILE IS NOT IN THE DIRECTORY."},
        {.code = 71, .top = 12, .left = 30, .bottom = 14, .right = 50, .row = 13, .column = 32,
         .text = "DISK NOT READY."},
        {.code = 72, .top = 12, .left = 16, .bottom = 14, .right = 64, .row = 13, .column = 18,
         .text = "BAD SECTOR OR DISK ERROR.  TRY ANOTHER DISK."},
    };
    // clang-format on
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.deviceErrorCount = 0;
        h.state.menuSelection[1] = 4;
        int runs = 0;
        try {
            runWithErrorHandler(h.ctx, [&](Context& ctx) {
                if (++runs == 1) throw DosFailure(c.code, "test");
                mainControl(ctx);
            });
        } catch (const ScriptedDevice::OutOfKeys&) {}
        SCOPED_TRACE(c.code);
        EXPECT_EQ(h.screen.charAt(c.top, c.left), 201);
        EXPECT_EQ(h.screen.charAt(c.bottom, c.right + 1), 188);
        EXPECT_NE(h.screen.rowBytes(c.top).find("[ Error!!!! ]"), std::string::npos);
        EXPECT_EQ(h.screen.rowBytes(c.row).substr(static_cast<std::size_t>(c.column - 1), std::string(c.text).size()),
                  c.text);
        EXPECT_EQ(h.screen.attrAt(c.row, c.column), 78) << "in the panel colours";
        EXPECT_EQ(runs, 1) << "waiting for a key before the main menu";

        h.keys({"x"});
        try {
            runWithErrorHandler(h.ctx, mainControl);
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
}

// With a key queued the handler gets past its panel and calls the body again, so the second run
// reaches the main menu.
TEST(ErrorHandler, AfterTheKeyTheMainMenuComesBackWithItsHighlight) {
    MenuHarness h;
    h.state.menuSelection[1] = 4;
    h.keys({"x"});
    int runs = 0;
    try {
        runWithErrorHandler(h.ctx, [&](Context& ctx) {
            if (++runs == 1) throw DosFailure(71, "cd-rom");
            mainControl(ctx);
        });
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(runs, 2);
    // Entry n of the main menu stands on row n + 10: entry 4 on row 14 here, and entry 7 on row 17
    // in the test of the missing catalogue.
    EXPECT_EQ(h.screen.charAt(14, 23), 16) << "the fourth entry is still highlighted";
    EXPECT_EQ(h.screen.attrAt(1, 1), packColour(7, 1)) << "screen colours again";
}

// A number without a panel of its own gets a full-screen report instead, and the handler throws
// ProgramEnd with status 1 and the number in its message.
TEST(ErrorHandler, UnknownNumbersAreReportedAndEndTheProgram) {
    MenuHarness h;
    try {
        runWithErrorHandler(h.ctx, [](Context&) { throw DosFailure(62, "short file"); });
        FAIL();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.message.find("62"), std::string::npos);
    }
    // The rows are compared as prefixes, with lengths that match the expected texts.
    EXPECT_EQ(h.screen.rowText(1).substr(0, 19), "ERROR  62  OCCURRED");
    EXPECT_EQ(h.screen.rowText(2).substr(0, 31), "I DIDN'T ANTICIPATE THIS ERROR.");
    EXPECT_NE(h.screen.rowText(3).find("555-"), std::string::npos);
    EXPECT_EQ(h.screen.rowText(4).substr(0, 50), "MAKE SURE YOU CAN TELL HIM EXACTLY HOW YOU CRASHED");
    EXPECT_EQ(h.screen.rowText(5).substr(0, 44), "THE PROGRAM AND WRITE DOWN THE ERROR NUMBER.");
    // The last cell of the screen shows that the colour covers all of it and not just the rows
    // with text.
    EXPECT_EQ(h.screen.attrAt(25, 80), 78) << "cleared in the panel colours";
}

TEST(ErrorHandler, DeviceErrorsAreSkippedFiveTimesAndTheSixthIsShown) {
    MenuHarness h;
    h.disk.setDeviceErrorHook([&] { return skipDeviceError(h.ctx); });
    int shown = 0;
    // Failures 1 to 5 are skipped and 6 is shown, which sets the count back to 0; 7 to 11 are
    // skipped again and 12 is shown. Hence the test on the remainder by 6 and the total of two
    // panels.
    for (int failure = 1; failure <= 12; ++failure) {
        const bool skipped = skipDeviceError(h.ctx);
        if (!skipped) {
            // The key must be queued before the handler runs, because the panel waits for one.
            h.keys({"x"});
            errorHandler(h.ctx, DosFailure(57, "io"));
            ++shown;
            EXPECT_NE(h.screen.rowBytes(13).find("DEVICE INPUT OUTPUT ERROR"), std::string::npos);
            EXPECT_EQ(h.state.deviceErrorCount, 0);
        }
        EXPECT_EQ(skipped, failure % 6 != 0) << failure;
    }
    EXPECT_EQ(shown, 2);
}

// Here the failures reach errorHandler without going through skipDeviceError first. The handler
// must apply the same limit of five by itself: it returns without a panel or a wait until the
// sixth.
TEST(ErrorHandler, ADeviceErrorThatCannotBeSkippedInPlaceIsCountedToo) {
    MenuHarness h;
    for (int failure = 1; failure <= 5; ++failure) errorHandler(h.ctx, DosFailure(57, "io"));
    EXPECT_EQ(h.device.waits(), 0u) << "five pass silently";
    h.keys({"x"});
    errorHandler(h.ctx, DosFailure(57, "io"));
    EXPECT_EQ(h.device.waits(), 1u);
    EXPECT_EQ(h.state.deviceErrorCount, 0);
}

// Error 53 has a panel, so the first part of the report works and the failure comes only when the
// screen colours are restored. It must surface as ProgramEnd naming the original error, and not
// start another round of error handling.
TEST(ErrorHandler, AFailureWhileReportingEndsTheProgram) {
    MenuHarness h;
    h.state.panelAttr = 78;
    h.state.screenFore = 99;  // an impossible colour: setting it after the key fails
    // Without this key the handler would stop at its wait and not reach the colour that fails.
    h.keys({"x"});
    try {
        runWithErrorHandler(h.ctx, [](Context&) { throw DosFailure(53, "missing"); });
        FAIL();
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_NE(end.message.find("while reporting error 53"), std::string::npos);
    }
}

// The harness folder holds no catalogue, so opening the picker raises error 53. The picker's line
// on row 24 is still there under the panel, which shows that the heading is drawn before the file
// is read.
TEST(MissionChain, AMissingCatalogueShowsItsPanelOverThePicker) {
    MenuHarness h;
    h.state.menuSelection[1] = 7;  // WOLFENSTEIN
    h.keys({kEnterKey});
    try {
        runMainControl(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_NE(h.screen.rowBytes(13).find("A FILE IS NOT IN THE DIRECTORY."), std::string::npos);
    EXPECT_NE(h.screen.rowBytes(24).find("THESE DESCRIPTIONS ARE FOR WOLFENSTEIN!"), std::string::npos);
    h.keys({"x"});
    try {
        runMainControl(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(h.screen.charAt(17, 23), 16) << "the main menu, WOLFENSTEIN still highlighted";
}

// A catalogue line supplies names that end up in batch files, so one bad name must stop the
// mission before the catalogue is marked or a script is written.
TEST(MissionChain, AnUnsafeLineShowsBadFileNameAndChangesNothing) {
    struct Case {
        int entry;
        std::string catalogue;
        std::string line;
        std::vector<std::string> keys;
    };
    // The rows cover paths, a pipe sign, wildcards in the tenth and last name, DOS device names in
    // either case and with an extension, a missing first name and a line that is too short. For
    // solutions, which unpack into the collection folder, the names of the settings file and the
    // catalogue are refused too.
    const Case cases[] = {
        {9, "HERETIC.DAT", test::missionLine("EVIL.ZIP", ' ', "Evil", {"..\\..\\X.WAD"}), {}},
        {10, "SOLVES.DAT", test::missionLine("A|B.ZIP", ' ', "Pipe", {"A.TXT"}), {}},
        {3,
         "DOOM1-9.DAT",
         test::missionLine("OK.ZIP", ' ', "Tenth name", {"A", "B", "C", "D", "E", "F", "G", "H", "I", "*.*"}),
         {kEnterKey}},
        {6, "DESCENT.DAT", test::missionLine("NUL.ZIP", ' ', "A device as the archive", {"SHORT.HOG"}), {}},
        {5, "TRIAD.DAT", test::missionLine("OK.ZIP", ' ', "A device as a file", {"A.RTL", "", "con.rtl"}), {}},
        {7, "WOLF.DAT", test::missionLine("OK.ZIP", ' ', "Printer", {"LPT1"}), {}},
        {9, "HERETIC.DAT", test::missionLine("OK.ZIP", ' ', "Clock", {"CLOCK$.WAD"}), {}},
        {6, "DESCENT.DAT", test::missionLine("SHORT.ZIP", ' ', "No first name", {"", "SHORT.HOG"}), {}},
        {5, "TRIAD.DAT", "AB", {}},
        {10, "SOLVES.DAT", test::missionLine("HINTS.ZIP", ' ', "No first name", {""}), {}},
        {10, "SOLVES.DAT", test::missionLine("HINTS.ZIP", ' ', "Unpacks over the settings", {"drives.dat"}), {}},
        {10, "SOLVES.DAT", test::missionLine("HINTS.ZIP", ' ', "Over the catalogue", {"A.TXT", "SOLVES.DAT"}), {}},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write("DRIVES.DAT", test::settingsFileOf({"C:\\DOOM"}));
        const std::string text = test::crlf({c.line});
        h.dir.write(c.catalogue, text);
        h.state.menuSelection[1] = c.entry;
        // The first Enter opens the menu entry and the last one picks the line. The keys between
        // them are needed only for Doom, which asks for a letter group first.
        h.keys({kEnterKey});
        h.keys(c.keys);
        h.keys({kEnterKey});
        try {
            runMainControl(h.ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
        EXPECT_NE(h.screen.rowBytes(13).find("BAD FILE NAME ERROR"), std::string::npos) << c.catalogue;
        EXPECT_EQ(h.dir.read(c.catalogue), text) << "the line is not marked";
        // Sorted because the catalogue's place varies: DESCENT.DAT comes before DRIVES.DAT and
        // SOLVES.DAT after it.
        std::vector<std::string> expected{"DRIVES.DAT", c.catalogue};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(h.dir.names(), expected) << "no batch file";
    }
}

TEST(MissionChain, BinaryGarbageIsListedAndLeftAsItWas) {
    std::string garbage;
    // A fixed seed gives the same 8192 bytes on each run. The unsigned arithmetic wraps at 32 bits
    // by definition, and the top byte is used because the low bits of such a generator repeat
    // quickly.
    std::uint32_t x = 12345;
    for (int i = 0; i < 8192; ++i) {
        x = x * 1103515245 + 12345;
        garbage += static_cast<char>(x >> 24);
    }
    MenuHarness h;
    h.dir.write("TRIAD.DAT", garbage);
    h.state.menuSelection[1] = 5;
    // Opens the list, jumps to its end and pages back, so that garbage from different places is
    // drawn, and then leaves with Escape without picking a line.
    h.keys({kEnterKey, extendedKey(ScanCode::End), extendedKey(ScanCode::PgUp), "x", kEscapeKey});
    try {
        runMainControl(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {
    } catch (const ProgramEnd& end) {
        FAIL() << end.message;
    }
    EXPECT_EQ(contextNumber(h.state.currentMenu), 1) << "back in the main menu";
    EXPECT_EQ(h.dir.read("TRIAD.DAT"), garbage);
    EXPECT_EQ(h.dir.names(), (std::vector<std::string>{"TRIAD.DAT"}));
}

TEST(MissionChain, LetterGroupsAndGamesOpenTheirCatalogues) {
    struct Case {
        int entry;
        std::vector<std::string> keys;
        std::string catalogue;
        std::string title;
        int context;
        std::string group;
    };
    // clang-format off
    const Case cases[] = {
        {.entry = 3,  .keys = {kEnterKey},
         .catalogue = "DOOM1-9.DAT",  .title = "DOOM!",              .context = 5, .group = "WADS-1-9\\"},
        {.entry = 3,  .keys = {kDown, kEnterKey},
         .catalogue = "DOOMA-C.DAT",  .title = "DOOM!",              .context = 5, .group = "WADS-A-C\\"},
        {.entry = 4,  .keys = {kUp, kUp, kEnterKey},
         .catalogue = "DOOM2V-Z.DAT", .title = "DOOM2!",             .context = 5, .group = "WADS-V-Z\\"},
        {.entry = 3,  .keys = {kUp, kEnterKey},
         .catalogue = "COMBOS1.DAT",  .title = "DOOM!",              .context = 5, .group = "COMBOS\\"},
        {.entry = 4,  .keys = {kUp, kEnterKey},
         .catalogue = "COMBOS2.DAT",  .title = "DOOM2!",             .context = 5, .group = "COMBOS\\"},
        {.entry = 5,  .keys = {},
         .catalogue = "TRIAD.DAT",    .title = "RISE OF THE TRIAD!", .context = 9, .group = ""},
        {.entry = 6,  .keys = {},
         .catalogue = "DESCENT.DAT",  .title = "DESCENT!",           .context = 8, .group = ""},
        {.entry = 8,  .keys = {},
         .catalogue = "SPEAR.DAT",    .title = "SPEAR OF DESTINY!",  .context = 7, .group = ""},
        {.entry = 9,  .keys = {},
         .catalogue = "HERETIC.DAT",  .title = "HERETIC!",           .context = 5, .group = ""},
        {.entry = 10, .keys = {},
         .catalogue = "SOLVES.DAT",   .title = "GAME SOLUTIONS!",    .context = 6, .group = ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        MenuHarness h;
        h.dir.write(c.catalogue, test::crlf({test::missionLine("A.ZIP", ' ', "Alpha", {"A.WAD"})}));
        h.state.menuSelection[1] = c.entry;
        h.keys({kEnterKey});
        h.keys(c.keys);
        try {
            runMainControl(h.ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
        // Only that catalogue is there: its line on screen says it was the one read.
        EXPECT_NE(h.screen.rowBytes(24).find(std::string("THESE DESCRIPTIONS ARE FOR ") + c.title), std::string::npos)
            << c.catalogue;
        EXPECT_EQ(contextNumber(h.state.currentMenu), c.context) << c.catalogue;
        EXPECT_EQ(h.state.launch.groupCdDir, c.group);
        EXPECT_NE(h.screen.rowBytes(13).find("Alpha"), std::string::npos) << c.catalogue << " is on screen";
        h.keys({kEscapeKey});
        try {
            runMainControl(h.ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
        EXPECT_EQ(contextNumber(h.state.currentMenu), 1) << "Escape in the picker returns to the main menu";
        EXPECT_EQ(h.dir.read(c.catalogue)[12], ' ') << "and marks nothing";
    }
}

}  // namespace
}  // namespace zeph
