// What zeph-run hands a source port, which prints its arguments raw: no name from the CD, the
// environment or the settings may carry a control character to the terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cd_fixture.hpp"
#include "run/native_play.hpp"
#include "run/native_run.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

const std::string kTitleChange = "\x1b]0;owned\x07.deh";

TEST(PortArguments, APatchOfNoPlainDosNameIsLeftOutAndSaid) {
    CdFixture f;
    CdFixture::writeZip(f.cd, "DOOM2/WADS-A-C/CANYON.ZIP",
                        {CdFixture::stored("CANYON.WAD", "map"), CdFixture::stored("CANYTEX.WAD", "textures"),
                         CdFixture::stored(kTitleChange, "patch"),
                         CdFixture::stored("\xc2\x9b"
                                           "2J.BEX",
                                           "patch"),
                         CdFixture::stored("LONGPATCHNAME.DEH", "patch"), CdFixture::stored("GOOD.bex", "patch")});
    testing::internal::CaptureStderr();
    run::unpackMission(f.record, f.cd);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.unpacked(f.cd), (std::vector<std::string>{"BOOM.WAD", "CANYON.WAD", "CANYTEX.WAD", "GOOD.BEX"}));
    EXPECT_NE(said.find("the patch \\x1b]0;owned\\x07.deh in DOOM2\\WADS-A-C\\CANYON.ZIP is left out"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("LONGPATCHNAME.DEH"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << "the name was printed raw";
    EXPECT_TRUE(run::missionIsUnpacked(f.record, f.cd)) << "what is left out is no part of a whole copy";

    const run::NativePlan plan{run::portAt("/usr/games/crispy-doom"), "/iwads/doom2.wad"};
    const std::vector<std::string> command = run::portCommand(f.record, plan, f.cd, run::scanMission(f.record, f.cd));
    for (const std::string& argument : command) {
        for (const char c : argument) {
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << "argument " << argument;
        }
    }
    EXPECT_EQ(command[command.size() - 3], run::missionFolder(f.record, f.cd) / "GOOD.BEX");
    EXPECT_FALSE(run::argumentWithControl(command));
}

TEST(PortArguments, AnArgumentWithAControlCharacterIsFound) {
    const struct {
        const char* name;
        std::string argument;
        bool control;
    } cases[] = {
        {"a plain path", "/home/u/.local/share/zeph/missions/CANYON.WAD", false},
        {"UTF-8 letters", "/home/jos\xc3\xa9/caf\xc3\xa9.wad", false},
        {"a byte of another code page", "/home/jos\xe9/doom2.wad", false},
        {"an escape", "/iwads/\x1b[2Jdoom2.wad", true},
        {"a bell", "/iwads/doom2\x07.wad", true},
        {"a line end", "/iwads/doom2\n.wad", true},
        {"a delete", "/iwads/doom2\x7f.wad", true},
        {"a C1 control in UTF-8",
         "/iwads/\xc2\x9b"
         "2Jdoom2.wad",
         true},
        {"a C1 control as a lone byte",
         "/iwads/\x9b"
         "2Jdoom2.wad",
         true},
        {"a direction override",
         "/iwads/\xe2\x80\xae"
         "daw.2mood",
         true},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> found = run::argumentWithControl({"/usr/games/doom", "-iwad", c.argument});
        EXPECT_EQ(found.has_value(), c.control) << c.name;
        if (found) {
            EXPECT_EQ(*found, c.argument) << c.name;
        }
    }
}

TEST(PortArguments, ThePortIsNotStartedWithAControlCharacterInItsCommand) {
    CdFixture f;
    // The data folder's name, from the environment, reaches the port in every file's path.
    const ScopedEnv data("XDG_DATA_HOME", (f.dir.path() / "data\x1b]0;owned\x07").string());
    const ScopedEnv display("DISPLAY", ":0");
    const fs::path ran = f.dir.path() / "port-ran";
    const fs::path port = f.dir.path() / "crispy-doom";
    std::ofstream(port) << "#!/bin/sh\ntouch '" << ran.string() << "'\n";
    ::chmod(port.c_str(), 0755);
    run::RunSettings settings;
    settings.cdrom = f.cd;
    const run::NativePlan plan{run::portAt(port), "/iwads/doom2.wad"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(endedAsMainEnds([&] { return run::playNatively(f.record, settings, plan, false); }), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_NE(said.find("holds a control character: it is not started"), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1b'), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

}  // namespace
}  // namespace zeph
