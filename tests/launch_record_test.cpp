#include <gtest/gtest.h>

#include "launch/launch_record_writer.hpp"
#include "launch/solution_script.hpp"
#include "utility/launch_record.hpp"

namespace zeph {
namespace {

LaunchRecord doom2Mission() {
    LaunchRecord r;
    r.id = newLaunchId();
    r.game = gameRowNamed("DOOM2");
    r.gameFolder = "C:\\GAMES\\DOOM2";
    r.archive = "DOOM2\\WADS-A-C\\CANYON.ZIP";
    r.files = {"CANYON.WAD", "CANYTEX.WAD"};
    r.musicArchive = "MUSIC\\DOOM2\\TUNES.ZIP";
    r.musicFile = "TUNES.WAD";
    return r;
}

// Compares field by field, so a field added to LaunchRecord has to be added here, or its loss in
// the round trip goes unnoticed.
bool sameRecord(const LaunchRecord& a, const LaunchRecord& b) {
    return a.id == b.id && a.kind == b.kind && a.game == b.game && a.gameFolder == b.gameFolder &&
        a.archive == b.archive && a.files == b.files && a.soundArchive == b.soundArchive &&
        a.soundFile == b.soundFile && a.musicArchive == b.musicArchive && a.musicFile == b.musicFile;
}

TEST(LaunchRecord, ReadsBackWhatWasWrittenAndEachIdIsNew) {
    const LaunchRecord written = doom2Mission();
    std::string why;
    const std::optional<LaunchRecord> read = parseLaunchRecord(formatLaunchRecord(written), why);
    ASSERT_TRUE(read) << why;
    EXPECT_TRUE(sameRecord(*read, written));
    // Two calls in a row must already differ, however close together they come.
    EXPECT_NE(newLaunchId(), newLaunchId());
    // LF line ends and blanks around the equals sign are the same record.
    const std::optional<LaunchRecord> unix =
        parseLaunchRecord("id=7\nkind = solution\narchive=CHEATS.TXT\nfile =CHEATS.TXT\n", why);
    ASSERT_TRUE(unix) << why;
    EXPECT_EQ(unix->kind, LaunchKind::Solution);
    EXPECT_EQ(unix->files, std::vector<std::string>{"CHEATS.TXT"});
}

// Every value reaches a port's command line or a folder name: a record anyone could have written
// is refused, not half used.
TEST(LaunchRecord, RefusesWhatNoLaunchHolds) {
    const std::string good = formatLaunchRecord(doom2Mission());
    // Replaces the first place where the text occurs. It must occur in the good record: otherwise
    // find() gives npos and replace() throws. Each case thus differs from an accepted record in
    // one spot.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The good record already names two files, so the nine added lines make eleven, one more than
    // a record may hold. The last two cases are written out whole because they lack lines instead
    // of holding a bad one.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a way up the CD", with("DOOM2\\WADS-A-C\\CANYON.ZIP", "DOOM2\\..\\..\\ETC.ZIP")},
        {"an absolute archive", with("DOOM2\\WADS-A-C\\CANYON.ZIP", "/etc/passwd")},
        {"a file with a slash", with("file = CANYON.WAD", "file = ../../.bashrc")},
        {"a game not in the table", with("game = DOOM2", "game = HEXEN")},
        {"a game folder that is no DOS folder", with("C:\\GAMES\\DOOM2", "/home/user")},
        {"an unknown key", good + "exec = rm -rf ~\r\n"},
        {"a key given twice", good + "archive = DOOM2\\X.ZIP\r\n"},
        {"no key", good + "just words\r\n"},
        {"an id of other characters", with("id = ", "id = $(x)")},
        {"eleven files",
         good +
             "file = A.WAD\r\nfile = B.WAD\r\nfile = C.WAD\r\nfile = D.WAD\r\nfile = E.WAD\r\n"
             "file = F.WAD\r\nfile = G.WAD\r\nfile = H.WAD\r\nfile = I.WAD\r\n"},
        {"a music archive without its file", with("music_file = TUNES.WAD", "")},
        {"no files", "id = 1\r\nkind = mission\r\ngame = DOOM\r\ngame_folder = C:\\DOOM\r\narchive = DOOM\\A.ZIP\r\n"},
        {"a mission without its game", "id = 1\r\nkind = mission\r\narchive = DOOM\\A.ZIP\r\nfile = A.WAD\r\n"},
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(parseLaunchRecord(c.text, why)) << c.name;
        // A refusal without a reason would leave the user with nothing to act on.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(LaunchRecord, AMissionRecordNamesTheCdArchiveItsFilesAndAddOns) {
    State s;
    s.settings.setGameFolder(2, "C:\\DOOM2  ");
    LaunchRequest& r = s.launch;
    r.game = &gameRow(2);
    r.gameCdDir = "DOOM2\\";
    r.groupCdDir = "WADS-A-C\\";
    r.line.stem = "CANYON.";
    r.line.files[1] = "CANYON.WAD";
    r.line.files[3] = "CANYTEX.WAD";
    r.line.sound.stem = "BOOM.";
    r.line.sound.folder = "SOUNDS\\DOOM2";
    r.line.sound.file = "BOOM.WAD";
    r.line.music.stem = "DUMMY";  // names no archive: left out
    r.line.music.folder = "MUSIC\\DOOM2";
    r.line.music.file = "D_RUNNIN.MUS";
    const LaunchRecord record = missionRecord(s, s.launch);
    EXPECT_EQ(record.game, gameRowNamed("DOOM2"));
    EXPECT_EQ(record.gameFolder, "C:\\DOOM2");
    EXPECT_EQ(record.archive, "DOOM2\\WADS-A-C\\CANYON.ZIP");
    EXPECT_EQ(record.files, (std::vector<std::string>{"CANYON.WAD", "CANYTEX.WAD"}));
    EXPECT_EQ(record.soundArchive, "SOUNDS\\DOOM2\\BOOM.ZIP");
    EXPECT_EQ(record.soundFile, "BOOM.WAD");
    EXPECT_TRUE(record.musicArchive.empty());
    std::string why;
    EXPECT_TRUE(parseLaunchRecord(formatLaunchRecord(record), why)) << why;

    s.launch.line.archive = "HINTS.ZIP";
    s.launch.line.stem = "HINTS.";
    s.launch.line.files = {};
    s.launch.line.files[1] = "DOOM.TXT";
    EXPECT_EQ(solutionRecord(s, s.launch.line).archive, "SOLVES\\HINTS.ZIP");
    s.launch.line.archive = "CHEATS.TXT";
    EXPECT_EQ(solutionRecord(s, s.launch.line).archive, "CHEATS.TXT");
    EXPECT_EQ(solutionRecord(s, s.launch.line).files, std::vector<std::string>{"CHEATS.TXT"});
}

}  // namespace
}  // namespace zeph
