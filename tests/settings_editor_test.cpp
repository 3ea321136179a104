#include <gtest/gtest.h>

#include <memory>

#include "control/main_control.hpp"
#include "control/settings_editor.hpp"
#include "screen_fixture.hpp"
#include "shell/cd_drive_dialog.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::kF1;
using test::kUp;
using test::MenuHarness;
using Keys = std::vector<std::string>;

// Empties the field; without it, typing would go over the old text and leave its tail behind.
const std::string kCtrlX = "\x18";

// Runs the main menu from the setup menu's entry (2 game paths, 3 programs) with the keys.
struct SetupRun : MenuHarness {
    SetupRun(int setupEntry, const Keys& keys) {
        state.menuSelection[1] = 2;
        state.menuSelection[3] = setupEntry;
        this->keys({kEnterKey, kEnterKey});
        this->keys(keys);
        try {
            mainControl(ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
    }
    // The setting on line i of DRIVES.DAT, from 1.
    std::string setting(int i) const {
        return state.settings.value(Setting::inFileOrder().at(static_cast<std::size_t>(i - 1)));
    }
};

Keys typed(const std::string& text) {
    Keys keys;
    for (char c : text) keys.emplace_back(1, c);
    return keys;
}

Keys join(std::initializer_list<Keys> parts) {
    Keys all;
    for (const Keys& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(SettingsEditor, EnterStoresAndTheFileIsWrittenOnEscape) {
    // Down moves from row 1 to row 2, and the lines around it in the file show that settings 1 and
    // 3 kept their values.
    SetupRun run(2, join({{kDown, kCtrlX}, typed("E:\\GAMES\\DOOM2   "), {kEnterKey, kEscapeKey}}));
    EXPECT_EQ(run.setting(2), "E:\\GAMES\\DOOM2") << "trailing blanks go";
    EXPECT_EQ(contextNumber(run.state.currentMenu), 3) << "back in the setup menu";
    EXPECT_NE(run.dir.read("DRIVES.DAT").find("C:\\DOOM\r\nE:\\GAMES\\DOOM2\r\nC:\\ROTT\r\n"), std::string::npos);
}

TEST(SettingsEditor, MovingAwayLeavesTheOldValueAndEscapeDropsTheTyping) {
    SetupRun down(2, join({{kCtrlX}, typed("X:\\NEW"), {kDown, kEscapeKey}}));
    EXPECT_EQ(down.setting(1), "C:\\DOOM");
    EXPECT_EQ(down.state.editRow[2], 2);
    SetupRun escape(2, join({{kCtrlX}, typed("X:\\NEW"), {kEscapeKey}}));
    EXPECT_EQ(escape.setting(1), "C:\\DOOM");
    EXPECT_TRUE(escape.dir.has("DRIVES.DAT")) << "the setup menu still writes the file";
}

TEST(SettingsEditor, RowsWrapAndTheLastRowIsRemembered) {
    struct Case {
        int entry;
        Keys keys;
        int row;
    };
    // Entry 2 has seven rows, settings 1 to 7; entry 3 has two, settings 9 and 10. Up from row 1
    // therefore wraps to row 7 or to row 2.
    const Case cases[] = {
        {2, {kUp}, 7}, {2, {kUp, kDown}, 1}, {2, {kUp, kUp}, 6}, {3, {kUp}, 2}, {3, {kDown, kDown}, 1},
    };
    for (const Case& c : cases) {
        SetupRun run(c.entry, c.keys);
        EXPECT_EQ(run.state.editRow[static_cast<std::size_t>(c.entry)], c.row);
        // Row 1 stands on screen row 7. In entry 3, row 2 is setting 2 + 8 = 10, since setting 8
        // belongs to the drive dialog.
        const int shownRow = c.row + 6;
        const std::string value = run.setting(c.entry == 2 ? c.row : c.row + 8);
        EXPECT_EQ(run.screen.attrAt(shownRow, 38), packColour(1, 7)) << "the highlighted row is edited in reverse";
        EXPECT_EQ(run.screen.rowBytes(shownRow).substr(11, value.size()), value) << "its value in the field";
    }
    // The setup menu still has entry 2 selected after Escape, so one Enter reopens it, on screen
    // row 6 + 6 = 12.
    SetupRun again(2, {kUp, kUp, kEscapeKey, kEnterKey});
    EXPECT_EQ(again.state.editRow[2], 6) << "reopening shows the row last used";
    EXPECT_EQ(again.screen.attrAt(12, 38), packColour(1, 7));
}

TEST(SettingsEditor, AfterEnterTheSameRowIsEditedAgainFromTheStoredValue) {
    // X replaces the U, so Enter has put the cursor back at the start of the field. The field is
    // 27 wide: 5 characters and 22 blanks.
    SetupRun run(3, join({{kCtrlX}, typed("UNZIP"), {kEnterKey}, typed("X")}));
    EXPECT_EQ(run.setting(9), "UNZIP");
    EXPECT_EQ(run.screen.rowBytes(7).substr(11, 27), "XNZIP" + std::string(22, ' '))
        << "the stored value, left-aligned in the field, overtyped";
}

TEST(SettingsEditor, PgUpAndF10RestartTheEdit) {
    // Either key throws JUNK away and reloads the stored value, which the Enter then stores again
    // unchanged.
    for (const std::string& key : {extendedKey(ScanCode::PgUp), extendedKey(ScanCode::F10)}) {
        SetupRun run(2, join({{kCtrlX}, typed("JUNK"), {key, kEnterKey}}));
        EXPECT_EQ(run.setting(1), "C:\\DOOM");
    }
}

TEST(SettingsEditor, LeadingBlanksTypedStayInTheSetting) {
    SetupRun run(2, join({{kCtrlX}, typed("  C:\\D"), {kEnterKey}}));
    EXPECT_EQ(run.setting(1), "  C:\\D");
    EXPECT_EQ(run.screen.rowBytes(7).substr(11, 5), "C:\\D ") << "edited again without them";
}

TEST(SettingsEditor, CharactersDosWouldActOnAreRefusedWithAReason) {
    const std::string note = "< > | % & ^ \" , AND CONTROL CHARACTERS CANNOT BE IN A SETTING";
    // No Enter follows, so the note is still on the screen at the end. The literal is split after
    // \x7f because a hex escape would also take in the B, a hex digit.
    SetupRun run(3,
                 join({{kCtrlX},
                       typed("A,\"<>|%&^\x7f"
                             "B")}));
    EXPECT_EQ(run.screen.rowBytes(11).substr(9, note.size()), note) << "below the frame";
    EXPECT_EQ(run.screen.attrAt(11, 10), run.state.panelAttr);
    SetupRun stored(3,
                    join({{kCtrlX},
                          typed("A,\"<>|%&^\x7f"
                                "B"),
                          {kEnterKey}}));
    EXPECT_EQ(stored.setting(9), "AB");
    SetupRun clean(2, join({{kCtrlX}, typed("C:\\X"), {kEnterKey}}));
    EXPECT_EQ(clean.screen.rowBytes(16), std::string(80, ' ')) << "no reason when nothing was refused";
}

TEST(SettingsEditor, EnterKeepsNoForbiddenCharacterFromTheFileButKeepsAnEmptyValue) {
    auto run = [](const Keys& keys) {
        auto h = std::make_unique<MenuHarness>();
        h->state.settings.setViewer("TYPE | DEL");
        h->state.menuSelection[1] = 2;
        h->state.menuSelection[3] = 3;
        h->keys(join({{kEnterKey, kEnterKey, kDown, kEnterKey}, keys}));
        try {
            mainControl(h->ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
        return h;
    };
    const auto refused = run({});
    EXPECT_EQ(refused->state.settings.viewer(), "TYPE | DEL") << "not kept";
    EXPECT_NE(refused->screen.rowBytes(11).find("NOT KEPT: < > |"), std::string::npos);
    EXPECT_EQ(refused->screen.rowBytes(8).substr(11, 27), "TYPE | DEL" + std::string(17, ' ')) << "there to mend";
    const auto emptied = run({kCtrlX, kEnterKey, kUp, kCtrlX, kEnterKey});
    EXPECT_EQ(emptied->state.settings.viewer(), "");
    EXPECT_EQ(emptied->state.settings.unpacker(), "") << "an empty value is kept";
    EXPECT_EQ(emptied->screen.rowBytes(11), std::string(80, ' ')) << "and the reason goes";
}

TEST(SettingsEditor, HelpUsesTheScreensContext) {
    struct Case {
        int entry;
        int context;
    };
    // F1 is the last key, so the run ends inside the help, while currentMenu still holds the
    // help's context.
    for (const Case& c : {Case{2, 11}, Case{3, 8}}) {
        SetupRun run(c.entry, {kF1});
        (void)c;
        EXPECT_EQ(contextNumber(run.state.currentMenu), c.context) << "help for context " << c.context;
    }
    SetupRun back(2, {kF1, "x"});
    EXPECT_EQ(contextNumber(back.state.currentMenu), 6) << "and the screen's own number afterwards";
}

TEST(SettingsEditor, ALongValueIsEditedAsItsLast27Characters) {
    MenuHarness h;
    h.state.settings.setGameFolder(1, "C:\\" + std::string(30, 'X') + "END");
    h.state.menuSelection[1] = 2;
    h.state.menuSelection[3] = 2;
    h.keys({kEnterKey, kEnterKey, kEnterKey});
    try {
        mainControl(h.ctx);
    } catch (const ScriptedDevice::OutOfKeys&) {}
    EXPECT_EQ(h.state.settings.gameFolder(1), std::string(24, 'X') + "END");
}

TEST(SettingsEditor, BrightTextColoursGiveAFieldThatDoesNotBlink) {
    // The top bit of a text attribute means blinking, which leaves three bits for the background.
    // Colour 8 unmasked would give 8 * 16 = 128 and set that bit; masked it gives 0 * 16 + 1 = 1,
    // and 15 gives 7 * 16 + 1 = 113.
    for (int fore : {8, 15}) {
        MenuHarness h;
        h.state.screenFore = fore;
        h.state.menuSelection[1] = 2;
        h.state.menuSelection[3] = 2;
        h.keys({kEnterKey, kEnterKey});
        try {
            mainControl(h.ctx);
        } catch (const ScriptedDevice::OutOfKeys&) {}
        // The field being edited: row 7, columns 12 to 38, the screen's colours reversed.
        for (int column = 12; column <= 38; ++column) {
            EXPECT_EQ(h.screen.attrAt(7, column), (fore & 7) * 16 + 1) << "colour " << fore << ", column " << column;
        }
    }
}

TEST(CdDriveDialog, LettersSetTheDriveAndOtherKeysWait) {
    struct Case {
        Keys keys;
        std::string drive;
        std::size_t left;
    };
    const Case cases[] = {
        {{"d"}, "D:\\", 0},
        {{"E"}, "E:\\", 0},
        {{"1", ";", kEnterKey, " ", kF1, kUp, "q"}, "Q:\\", 0},
        {{kEscapeKey}, "D:\\  ", 0},
    };
    for (const Case& c : cases) {
        MenuHarness h;
        h.state.settings.setCdRoot("D:\\  ");
        h.keys(c.keys);
        askCdDrive(h.ctx);
        EXPECT_EQ(h.state.settings.cdRoot(), c.drive);
        EXPECT_EQ(h.device.keysLeft(), c.left);
        EXPECT_NE(h.screen.rowBytes(16).find("[ Current Quorvane CD-ROM Drive = D:\\   ]"), std::string::npos);
        EXPECT_EQ(h.screen.rowBytes(17).substr(11, 45), "Enter new CD-ROM drive letter (A, B, C, etc.)");
    }
}

TEST(CdDriveDialog, ALongSettingLeavesTheBorderWithoutATitle) {
    MenuHarness h;
    h.state.settings.setCdRoot(std::string(30, 'Z'));
    h.keys({"c"});
    askCdDrive(h.ctx);
    EXPECT_EQ(h.screen.rowBytes(16).find('['), std::string::npos);
}

TEST(CdDriveDialog, FromTheSetupMenuTheNewDriveIsSaved) {
    // The keys run out right after g, so the file is written before the next key is asked for.
    SetupRun run(1, {"g"});
    EXPECT_EQ(run.setting(8), "G:\\");
    EXPECT_NE(run.dir.read("DRIVES.DAT").find("\r\nG:\\\r\nPKUNZIP\r\n"), std::string::npos);
}

}  // namespace
}  // namespace zeph
