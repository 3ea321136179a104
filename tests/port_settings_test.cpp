// zeph-run.conf's settings for the ports themselves: the skill, and the user's own arguments,
// which reach a port that prints them.
#include <gtest/gtest.h>

#include <fstream>

#include "run/run_settings.hpp"
#include "test_support.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;
using run::Failure;
using run::RunSettings;
using Words = std::vector<std::string>;

struct SettingsCase {
    const char* what;
    std::string lines;
    int skill;
    Words doom, heretic;
    const char* refusal;
};

std::vector<SettingsCase> settingsCases() {
    return {
        {"none set", "", 0, {}, {}, nullptr},
        {"each set",
         "skill = 4\ndoom_port_args = -nomusic  -geometry\t640x480\nheretic_port_args = -nosound\n",
         4,
         {"-nomusic", "-geometry", "640x480"},
         {"-nosound"},
         nullptr},
        {"an empty skill: the port's own", "skill =\n", 0, {}, {}, nullptr},
        {"a word of UTF-8",
         "doom_port_args = -config /home/jos\xc3\xa9/doom.cfg\n",
         0,
         {"-config", "/home/jos\xc3\xa9/doom.cfg"},
         {},
         nullptr},
        {"a skill past 5", "skill = 6\n", 0, {}, {}, "skill: '6' is not a skill from 1 to 5"},
        {"a skill of 0", "skill = 0\n", 0, {}, {}, "skill: '0' is not a skill"},
        {"a skill of words", "skill = hard\n", 0, {}, {}, "skill: 'hard' is not a skill"},
        {"an escape in an argument",
         "doom_port_args = -nomusic \x1b]0;x\x07\n",
         0,
         {},
         {},
         "doom_port_args: '\\x1b]0;x\\x07' holds a control character"},
        {"a C1 control",
         "heretic_port_args = \xc2\x9b"
         "2J\n",
         0,
         {},
         {},
         "heretic_port_args: "},
    };
}

TEST(PortSettings, TheSkillAndEachFamilysArgumentsAreReadWordByWord) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "cd");
    for (const SettingsCase& c : settingsCases()) {
        std::ofstream(dir.path() / "zeph-run.conf", std::ios::binary) << "cdrom = cd\n" << c.lines;
        try {
            const RunSettings s = run::readRunSettings(dir.path() / "zeph-run.conf", dir.path());
            EXPECT_EQ(c.refusal, nullptr) << c.what << " was taken";
            EXPECT_EQ(s.skill, c.skill) << c.what;
            EXPECT_EQ(run::portArguments(s, PortFamily::Doom), c.doom) << c.what;
            EXPECT_EQ(run::portArguments(s, PortFamily::Heretic), c.heretic) << c.what;
        } catch (const Failure& failure) {
            ASSERT_NE(c.refusal, nullptr) << c.what << ": " << failure.what();
            EXPECT_NE(std::string(failure.what()).find(c.refusal), std::string::npos)
                << c.what << ": " << failure.what();
            EXPECT_EQ(std::string(failure.what()).find('\x1b'), std::string::npos) << c.what;
        }
    }
}

}  // namespace
}  // namespace zeph
