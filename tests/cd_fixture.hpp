// A CD-ROM folder of one DOOM II line for zeph-run's tests, and the environment they set.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run/dos_world.hpp"
#include "run/native_play.hpp"
#include "test_support.hpp"
#include "utility/launch_record.hpp"
#include "zip_bytes.hpp"

namespace zeph {

// What zeph-run's main makes of a Failure: it is said on standard error, and its status is the
// exit status.
template <typename Run>
int endedAsMainEnds(Run&& run) {
    try {
        return run();
    } catch (const run::Failure& failure) {
        run::say(failure.what());
        return failure.status();
    }
}

// An environment variable set for one test and put back after it.
class ScopedEnv {
public:
    // Unset for the test when value is nothing.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A CD of one DOOM II line with a patch, a text and a WAD the line does not name, and a sound
// add-on.
struct CdFixture {
    test::TempDir dir;
    std::filesystem::path cd = dir.path() / "cd";
    LaunchRecord record;
    std::unique_ptr<ScopedEnv> data;

    static test::RawMember stored(const std::string& name, const std::string& bytes) { return {name, bytes, bytes}; }
    // Writes the archive at its place below the CD folder.
    static void writeZip(const std::filesystem::path& cd, const std::string& place,
                         const std::vector<test::RawMember>& members) {
        std::filesystem::create_directories((cd / place).parent_path());
        std::ofstream(cd / place, std::ios::binary) << test::zipOf(members);
    }

    CdFixture() {
        writeZip(cd, "DOOM2/WADS-A-C/CANYON.ZIP",
                 {stored("CANYON.WAD", "canyon map"), stored("CANYTEX.WAD", "textures"), stored("CANYON.DEH", "patch"),
                  stored("CANYON.TXT", "text"), stored("SPARE.WAD", "not on the line")});
        writeZip(cd, "SOUNDS/DOOM2/BOOM.ZIP", {stored("boom.wad", "sounds")});
        data = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (dir.path() / "data").string());
        record.id = "1";
        record.game = zeph::gameRowNamed("DOOM2");
        record.gameFolder = "C:\\DOOM2";
        record.archive = "DOOM2\\WADS-A-C\\CANYON.ZIP";
        record.files = {"CANYTEX.WAD", "CANYON.WAD"};
        record.soundArchive = "SOUNDS\\DOOM2\\BOOM.ZIP";
        record.soundFile = "BOOM.WAD";
    }
    std::vector<std::string> unpacked(const std::filesystem::path& cdrom) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(run::missionFolder(record, cdrom))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace zeph
