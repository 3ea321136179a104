// A disk that fills up, and a folder that refuses writes, in the middle of each file the program
// writes: the program reports the error on its screen and ends, and every file is as it was.
// The writes fail through the fail_writes library, which the test runner preloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "catalogue_lines.hpp"
#include "control/main_control.hpp"
#include "screen_fixture.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

using test::kDown;
using test::kEnterKey;
using test::kEscapeKey;
using test::MenuHarness;

// The writes (to the named file only, when a name is given) fail from the given byte on while
// it lives.
struct FailingWrites {
    FailingWrites(long after, int error, const char* onlyTo = nullptr) {
        ::setenv("ZEPH_FAIL_ERRNO", std::to_string(error).c_str(), 1);
        ::setenv("ZEPH_FAIL_WRITES_AFTER", std::to_string(after).c_str(), 1);
        if (onlyTo != nullptr) ::setenv("ZEPH_FAIL_WRITES_TO", onlyTo, 1);
    }
    ~FailingWrites() {
        ::unsetenv("ZEPH_FAIL_WRITES_TO");
        ::unsetenv("ZEPH_FAIL_WRITES_AFTER");
        ::unsetenv("ZEPH_FAIL_ERRNO");
    }
};

bool preloaded() {
    const char* preload = std::getenv("LD_PRELOAD");
    return preload != nullptr && std::string(preload).find("fail_writes") != std::string::npos;
}

struct FaultCase {
    const char* name;
    long after;
    int error;
    int code;
};

void PrintTo(const FaultCase& fault, std::ostream* out) { *out << fault.name; }

const FaultCase kFaults[] = {
    {"disk full at once", 0, ENOSPC, 61},
    {"disk full half way", 40, ENOSPC, 61},
    {"read-only folder", 0, EROFS, 70},
};

struct FaultHarness : MenuHarness {
    FaultHarness() {
        state.settings.setUnpacker("PKUNZIP");
        dir.write("DRIVES.DAT",
                  test::settingsFileOf({"C:\\DOOM", "C:\\DOOM2", "C:\\ROTT", "C:\\DESCENT", "C:\\WOLF3D", "C:\\SPEAR",
                                        "C:\\HERETIC", "D:\\", "PKUNZIP", "TYPE"}));
        dir.write("PLAYIT.BAT", "OLD PLAYIT\r\n");
        catalogue = test::crlf({test::missionLine("LUNA.ZIP", ' ', "Luna base", {"LUNA.HOG", "LUNA.MSN"})});
        dir.write("DESCENT.DAT", catalogue);
        before = test::TempDir::snapshot(dir);
    }
    // Runs the main menu with the keys under the fault; the program must end on its error report.
    void runWithFault(const FaultCase& fault, const std::vector<std::string>& keys, const char* onlyTo = nullptr) {
        this->keys(keys);
        FailingWrites failing(fault.after, fault.error, onlyTo);
        try {
            runMainControl(ctx);
            ADD_FAILURE() << fault.name << ": the program went on";
        } catch (const ProgramEnd& end) {
            EXPECT_EQ(end.status, 1) << fault.name;
        } catch (const ScriptedDevice::OutOfKeys&) {
            ADD_FAILURE() << fault.name << ": the program waited";
        }
    }
    std::string catalogue;
    std::map<std::string, std::string> before;
};

class DiskFaults : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        if (!preloaded()) GTEST_SKIP() << "needs the fail_writes library preloaded (run through ctest)";
    }
};

void expectReport(const Screen& screen, int code) {
    EXPECT_EQ(screen.rowText(1).substr(0, 19), "ERROR  " + std::to_string(code) + "  OCCURRED");
    EXPECT_EQ(screen.rowText(2).substr(0, 31), "I DIDN'T ANTICIPATE THIS ERROR.");
}

TEST_P(DiskFaults, WritingDrivesDat) {
    FaultHarness h;
    h.state.menuSelection[1] = 2;
    h.runWithFault(GetParam(), {kEnterKey, kEnterKey, "g"});
    expectReport(h.screen, GetParam().code);
    EXPECT_EQ(test::TempDir::snapshot(h.dir), h.before) << "DRIVES.DAT is whole and nothing was left beside it";
}

TEST_P(DiskFaults, MarkingACatalogueLine) {
    FaultHarness h;
    h.state.menuSelection[1] = 6;
    h.runWithFault(GetParam(), {kEnterKey, kEnterKey});
    expectReport(h.screen, GetParam().code);
    EXPECT_EQ(test::TempDir::snapshot(h.dir), h.before) << "the catalogue is as it was, and no TEMP.DAT";
}

TEST_P(DiskFaults, WritingTheLaunchScripts) {
    // The mark goes through; the fault hits one batch file, whichever is written first: a new
    // PLAYIT.BAT may only appear once its companions (the two scripts, the launch record) are in
    // place.
    FaultCase fault = GetParam();
    fault.after = std::min(fault.after, 10L);  // inside the shortest file, CLEANUP.BAT's 28 bytes
    for (const char* failing : {"RUNME.BAT", "CLEANUP.BAT", "PLAYIT.BAT"}) {
        FaultHarness h;
        h.state.menuSelection[1] = 6;
        h.runWithFault(fault, {kEnterKey, kEnterKey}, failing);
        expectReport(h.screen, GetParam().code);
        auto after = test::TempDir::snapshot(h.dir);
        EXPECT_EQ(after["PLAYIT.BAT"], "OLD PLAYIT\r\n") << "no new PLAYIT.BAT when " << failing << " failed";
        after.erase("RUNME.BAT");
        after.erase("CLEANUP.BAT");
        after.erase("ZEPHLAST.INI");
        after["DESCENT.DAT"] = h.catalogue;
        EXPECT_EQ(after, h.before) << "nothing half-written is left when " << failing << " failed";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, DiskFaults, ::testing::ValuesIn(kFaults), [](const auto& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

}  // namespace
}  // namespace zeph
