// A storm of random keys through the whole program from start-up, on a copy of the demo
// collection: nothing crashes or hangs, DRIVES.DAT always reads back as ten values, catalogues
// change only by their played marks, and nothing but the batch files is added.
// ZEPH_STORM_KEYS (default 1,000,000) and ZEPH_STORM_SEED make a run reproducible.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "control/main_control.hpp"
#include "control/settings_file.hpp"
#include "shell/startup.hpp"
#include "utility/keys.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

namespace fs = std::filesystem;

// Thrown by the device when its keys are used up, so that it unwinds out of whatever screen or
// prompt is waiting. It is what ends the test's loop.
struct StormOver {};

// Hands out random key strings, weighted towards the keys the program uses.
class StormDevice : public Device {
public:
    StormDevice(std::uint32_t seed, long keys) : random_(seed), left_(keys) {}
    std::string waitKey(const Screen&) override { return nextKey(); }
    // An empty string means that no key is waiting. The chance is drawn at each poll, key or not,
    // so the random stream also depends on how often the program polls.
    std::string pollKey() override { return chance(10) ? nextKey() : std::string(); }
    void show(const Screen&) override {}
    void tone(int, double) override {}
    void pause(int) override {}
    // The answer flips at each call, starting with true, so the program meets colour and
    // monochrome screens.
    bool hasColour() override { return colour_ = !colour_; }

private:
    bool chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(random_) < percent; }
    int pick(int lowest, int highest) { return std::uniform_int_distribution<int>(lowest, highest)(random_); }
    std::string nextKey() {
        // The count is tested before it is lowered: with 3 keys left, three are handed out and the
        // fourth call throws.
        if (left_-- <= 0) throw StormOver{};
        // One draw from 0 to 99 is matched against rising limits, so a group's share is its limit
        // less the one before: Enter has 14 in 100, Escape 20 - 14 = 6, Up and Down together 40 -
        // 20 = 20. The limits must stay in rising order.
        const int kind = pick(0, 99);
        if (kind < 14) return std::string(1, kEnter);
        if (kind < 20) return std::string(1, kEscape);
        if (kind < 40) return extendedKey(chance(50) ? ScanCode::Up : ScanCode::Down);
        if (kind < 43) return extendedKey(pick(59, 68));
        if (kind < 60) {
            static const std::string kTyped =
                "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:\\.?;, \"";
            // Both ends of pick() can be drawn, hence the size less 1.
            return std::string(1, kTyped[static_cast<std::size_t>(pick(0, static_cast<int>(kTyped.size()) - 1))]);
        }
        if (kind < 66) return std::string(1, chance(50) ? 'y' : 'n');
        if (kind < 74) {
            static const ScanCode kMoves[] = {ScanCode::PgUp, ScanCode::PgDn, ScanCode::Home, ScanCode::End};
            return extendedKey(kMoves[pick(0, 3)]);
        }
        if (kind < 86) {
            static const std::string kEditing[] = {extendedKey(ScanCode::Left),
                                                   extendedKey(ScanCode::Right),
                                                   extendedKey(ScanCode::Insert),
                                                   extendedKey(ScanCode::Delete),
                                                   extendedKey(ScanCode::CtrlLeft),
                                                   extendedKey(ScanCode::CtrlRight),
                                                   extendedKey(ScanCode::CtrlEnd),
                                                   "\b",
                                                   "\t",
                                                   "\x18",
                                                   "\x15",
                                                   "\x0f"};
            // The upper bound is the last index of the twelve entries above and must change with
            // them.
            return kEditing[pick(0, 11)];
        }
        if (kind < 94) return extendedKey(pick(1, 160));
        // Zero is left out because the key decoder drops a NUL byte, so a lone one is no key.
        return std::string(1, static_cast<char>(pick(1, 255)));
    }

    std::mt19937 random_;
    long left_;
    bool colour_ = false;
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Only column 13 of whole lines may differ, and only to become "*".
::testing::AssertionResult onlyMarksDiffer(const std::string& before, const std::string& after) {
    if (before.size() != after.size()) return ::testing::AssertionFailure() << "the size changed";
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Offset 12 from the line start is column 13: in a line that starts at byte 80, only byte
        // 92 may change. A mark that was there may not be taken away, since the new byte has to be
        // "*".
        if (before[i] != after[i] && !(i - lineStart == 12 && after[i] == '*')) {
            return ::testing::AssertionFailure() << "byte " << i << " changed";
        }
        if (before[i] == '\n') lineStart = i + 1;
    }
    return ::testing::AssertionSuccess();
}

// An unset or empty variable gives the fallback. Text that is no number gives 0 from strtol, and
// with 0 keys the storm ends at the first key asked for.
long fromEnvironment(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtol(value, nullptr, 10) : fallback;
}

TEST(KeyStorm, RandomKeysThroughTheWholeProgramLoseNothing) {
    const long keys = fromEnvironment("ZEPH_STORM_KEYS", 1000000);
    const auto seed = static_cast<std::uint32_t>(fromEnvironment("ZEPH_STORM_SEED", 20261222));
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "zeph-storm-XXXXXX").string();
    // mkdtemp writes the folder's real name into the pattern, so the path may be taken from it
    // only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    std::map<std::string, std::string> originals;
    for (const auto& entry : fs::directory_iterator(ZEPH_DEMO_COLLECTION)) {
        if (!entry.is_regular_file()) continue;
        fs::copy_file(entry.path(), dir / entry.path().filename());
        // The reference bytes come from the collection itself, not from the copy the program works
        // on.
        originals[entry.path().filename().string()] = readFile(entry.path());
    }
    const std::set<std::string> written = {"PLAYIT.BAT", "RUNME.BAT", "CLEANUP.BAT", "ZEPHLAST.INI"};

    StormDevice device(seed, keys);
    long runs = 0, scripts = 0;
    // Each round is a fresh start of the program: state, screen and disk are new, while the device
    // and the folder go on. Settings and played marks left by one run are therefore what the next
    // one reads. A plain return from runStartup also leads to another round.
    for (bool over = false; !over;) {
        State state;
        Screen screen;
        DosDisk disk(dir, dir);
        Context ctx{state, screen, device, disk};
        ++runs;
        try {
            runStartup(ctx, {readSettingsFile, runMainControl});
        } catch (const ProgramEnd& end) {
            // A written script ends the program with status 0; any other status fails the test
            // with the program's own message.
            ASSERT_EQ(end.status, 0) << "run " << runs << " ended with: " << end.message;
            ++scripts;
        } catch (const StormOver&) {
            over = true;
        }
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(runs));
        // Checked after each run, also the last one, which the end of the keys can cut off
        // anywhere.
        ASSERT_EQ(readListItems(readFile(dir / "DRIVES.DAT"), 10).size(), 10u);
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (written.count(name) != 0) continue;
            // This has to come before originals[name], which would otherwise add an empty entry
            // for an unknown name.
            ASSERT_EQ(originals.count(name), 1u) << "a file that should not be there: " << name;
            if (name != "DRIVES.DAT") {
                ASSERT_TRUE(onlyMarksDiffer(originals[name], readFile(entry.path()))) << name;
            }
        }
    }
    std::printf("key storm: %ld keys, seed %u: %ld runs of the program, %ld ended in a written script\n", keys, seed,
                runs, scripts);
    // A failed assertion returns before this, so the folder stays behind for a look at its files.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace zeph
