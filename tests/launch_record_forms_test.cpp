// Where a launch record's archives may be: a mission's below its game's CD folder, the add-ons'
// below MUSIC and SOUNDS, a solution's in SOLVES or in the collection. zeph-run unpacks and
// removes by these paths.
#include <gtest/gtest.h>

#include "utility/launch_record.hpp"

namespace zeph {
namespace {

std::string missionText(const std::string& game, const std::string& archive, const std::string& more = "") {
    return "id = 1\r\nkind = mission\r\ngame = " + game + "\r\ngame_folder = C:\\" + game + "\r\narchive = " + archive +
        "\r\nfile = CANYON.WAD\r\n" + more;
}

TEST(LaunchRecordForms, EachArchiveIsWhereItsKindIsKept) {
    const struct {
        const char* name;
        std::string text;
        bool taken;
    } cases[] = {
        {"a DOOM II mission", missionText("DOOM2", "DOOM2\\WADS-A-C\\CANYON.ZIP"), true},
        {"in its game's folder whatever the case", missionText("DOOM2", "doom2\\wads-a-c\\canyon.zip"), true},
        {"a game's only folder", missionText("WOLF", "WOLF\\CASTLE.ZIP"), true},
        {"the whole game", missionText("DOOM2", "DOOM2"), false},
        {"a letter group", missionText("DOOM2", "DOOM2\\WADS-A-C"), false},
        {"another game's mission", missionText("DOOM2", "DOOM\\WADS-A-C\\CANYON.ZIP"), false},
        {"a folder named like the game", missionText("DOOM", "DOOM2\\WADS-A-C\\CANYON.ZIP"), false},
        {"the add-ons' folder", missionText("DOOM2", "SOUNDS\\DOOM2\\BOOM.ZIP"), false},
        {"a music add-on",
         missionText("DOOM2", "DOOM2\\WADS-A-C\\CANYON.ZIP",
                     "music_archive = MUSIC\\DOOM2\\TUNES.ZIP\r\nmusic_file = TUNES.WAD\r\n"),
         true},
        {"a sound add-on from a mission's folder",
         missionText("DOOM2", "DOOM2\\WADS-A-C\\CANYON.ZIP",
                     "sound_archive = DOOM2\\WADS-A-C\\OTHER.ZIP\r\nsound_file = OTHER.WAD\r\n"),
         false},
        {"music as a folder",
         missionText("DOOM2", "DOOM2\\WADS-A-C\\CANYON.ZIP",
                     "music_archive = MUSIC\\DOOM2\r\nmusic_file = TUNES.WAD\r\n"),
         false},
        {"a solution's plain file", "id = 1\r\nkind = solution\r\narchive = CHEATS.TXT\r\nfile = CHEATS.TXT\r\n", true},
        {"a solution's archive", "id = 1\r\nkind = solution\r\narchive = SOLVES\\HINTS.ZIP\r\nfile = DOOM.TXT\r\n",
         true},
        {"a solution from a mission's folder",
         "id = 1\r\nkind = solution\r\narchive = DOOM2\\WADS-A-C\\CANYON.ZIP\r\nfile = CANYON.TXT\r\n", false},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(parseLaunchRecord(c.text, why).has_value(), c.taken) << c.name << ": " << why;
        if (!c.taken) {
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
}

}  // namespace
}  // namespace zeph
