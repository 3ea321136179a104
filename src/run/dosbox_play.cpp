#include "run/dosbox_play.hpp"

#include "run/child_process.hpp"
#include "utility/dos_disk.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

int dosAgainOrCleanup(const DosWorld& world, const LaunchRecord& record, const std::string& command) {
    if (command == "again" && !world.settings().headless && !hasGraphicalSession()) {
        throw UsageFailure(
            "display = windowed, but there is no graphical session (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set): use --headless or set display = headless in zeph-run.conf");
    }
    if (!hasDosbox(world.settings())) {
        say("the last mission was played in DOSBox, and DOSBox is not set up: set c_drive and dosbox in zeph-run.conf");
        return 1;
    }
    const std::optional<fs::path> folder = world.onC(record.gameFolder);
    if (!folder) {
        say("the game directory " + record.gameFolder + " of the last launch is gone from " +
            world.settings().cDrive.string());
        return 1;
    }
    const std::string batch = command == "cleanup" ? "CLEANUP.BAT" : "RUNME.BAT";
    const zeph::DosDisk disk(*folder, *folder);
    if (!disk.exists(batch)) {
        say(record.gameFolder + " holds no " + batch + ": its mission was cleaned up already");
        return 1;
    }
    return world.runBatch(batch, record.gameFolder) ? 0 : 1;
}

int runPlayitInDosbox(const DosWorld& world, const std::optional<LaunchRecord>& record) {
    if (!hasDosbox(world.settings())) {
        say("this launch runs in DOSBox, which is not set up: set c_drive (the folder of your DOS games) and "
            "dosbox in zeph-run.conf");
        return 1;
    }
    if (const std::string missing = record ? world.missingForPlayit(*record) : std::string(); !missing.empty()) {
        say(missing);
        return 1;
    }
    return world.runBatch("PLAYIT.BAT", "") ? 0 : 1;
}

}  // namespace zeph::run
