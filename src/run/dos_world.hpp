// The DOS machine zeph-run sets up in DOSBox: C: the folder of the DOS games, D: the CD-ROM, the
// collection as a drive of its own. What a PLAYIT.BAT will need is checked here before it runs.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "run/run_settings.hpp"
#include "utility/launch_record.hpp"

namespace zeph::run {

// The host folder of a DOS folder on C: (C:\DOOM), matched without regard to case; none when
// c_drive is not set or the folder is not there.
std::optional<std::filesystem::path> hostFolderOnC(const RunSettings& settings, const std::string& dosFolder);

class DosWorld {
public:
    DosWorld(RunSettings settings, std::filesystem::path collection);

    const RunSettings& settings() const { return settings_; }
    const std::filesystem::path& collection() const { return collection_; }

    // The host folder of a DOS folder on C: (C:\DOOM), matched without regard to case.
    std::optional<std::filesystem::path> onC(const std::string& dosFolder) const;
    // Whether the CD-ROM holds the DOS path (DOOM\WADS-A-C\CANYON.ZIP), in its folder or its image.
    bool onCdrom(const std::string& dosPath) const;
    // Whether a DOS program as the unpacker setting names it is there: with its folder on C:, or
    // in a folder of path, or in C:\.
    bool hasProgram(const std::string& program) const;

    // What the launch's PLAYIT.BAT needs that is missing, said for the user: the game's folder on
    // C:, the archives on the CD-ROM, the unpacker; empty when all is there.
    std::string missingForPlayit(const LaunchRecord& record) const;

    // Runs a batch file in DOSBox from a DOS folder on C: (empty: the collection's drive).
    // Headless, what it printed is shown here through the code page's glyphs. A Failure when
    // DOSBox cannot start or fails.
    void runBatch(const std::string& batch, const std::string& dosFolder) const;

private:
    std::string missingGameFolder(const std::string& game) const;
    std::string configuration(const std::string& batch, const std::string& dosFolder,
                              const std::filesystem::path& scratch) const;

    RunSettings settings_;
    std::filesystem::path collection_;
};

// Says something on standard error as zeph-run, its outside text shown safely.
void say(const std::string& message);

}  // namespace zeph::run
