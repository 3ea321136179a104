#include "run/dosbox_play.hpp"

#include "run/failure.hpp"
#include "utility/dos_disk.hpp"

namespace zeph::run {
namespace fs = std::filesystem;

void dosAgainOrCleanup(const DosWorld& world, const LaunchRecord& record, const std::string& command) {
    if (command == "again" && !world.settings().headless && !hasGraphicalSession()) {
        throw Failure(
            "display = windowed, but there is no graphical session (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set): use --headless or set display = headless in zeph-run.conf",
            kBadUsage);
    }
    if (!hasDosbox(world.settings())) {
        throw Failure(
            "the last mission was played in DOSBox, and DOSBox is not set up: set c_drive and dosbox in "
            "zeph-run.conf");
    }
    const std::optional<fs::path> folder = world.onC(record.gameFolder);
    if (!folder) {
        throw Failure("the game directory " + record.gameFolder + " of the last launch is gone from " +
                      world.settings().cDrive.string());
    }
    const std::string batch = command == "cleanup" ? "CLEANUP.BAT" : "RUNME.BAT";
    if (!DosDisk(*folder, *folder).exists(batch))
        throw Failure(record.gameFolder + " holds no " + batch + ": its mission was cleaned up already");
    world.runBatch(batch, record.gameFolder);
}

void runPlayitInDosbox(const DosWorld& world, const std::optional<LaunchRecord>& record) {
    if (!hasDosbox(world.settings())) {
        throw Failure(
            "this launch runs in DOSBox, which is not set up: set c_drive (the folder of your DOS games) and "
            "dosbox in zeph-run.conf");
    }
    if (const std::string missing = record ? world.missingForPlayit(*record) : std::string(); !missing.empty())
        throw Failure(missing);
    world.runBatch("PLAYIT.BAT", "");
}

}  // namespace zeph::run
