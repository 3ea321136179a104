#include "run/native_run.hpp"

#include <cstdio>

#include "run/child_process.hpp"
#include "run/dos_world.hpp"
#include "run/port_log.hpp"
#include "utility/cp437.hpp"
#include "utility/printable.hpp"
#include "utility/text.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// The port started with its output in the log; its end said when it is not 0.
int runPort(const LaunchRecord& record, const NativePlan& plan, const std::vector<std::string>& command,
            const PortLog& log, const fs::path& saves) {
    const std::string mission = missionName(record);
    std::printf("Starting %s in %s on %s\n", printableText(mission).c_str(), printableText(plan.port.name).c_str(),
                printableText(plan.iwad.filename().string()).c_str());
    std::fflush(stdout);
    ChildOptions options;
    options.log = log.file.fd();
    // Whatever the port writes beside itself (screenshots, a configuration) lands with the saves.
    options.workingFolder = saves;
    const ChildEnd end = runChild(command, options);
    if (!end.started) throw Failure("cannot start " + plan.port.program.string());
    if (end.status != 0) std::fputs(failedPortReport(mission, plan.port.name, end, log.path).c_str(), stderr);
    return end.status;
}

}  // namespace

std::string missionName(const LaunchRecord& record) {
    return record.title.empty() ? record.archive : cp437ToUtf8(record.title);
}

int playNatively(const LaunchRecord& record, const RunSettings& settings, const NativePlan& plan, bool again) {
    if (!hasGraphicalSession()) {
        throw Failure("no display for " + plan.port.name +
                      " (neither DISPLAY nor WAYLAND_DISPLAY is set): play from a "
                      "graphical session, or use --dosbox");
    }
    if (!again || !missionIsUnpacked(record, settings.cdrom)) unpackMission(record, settings.cdrom);
    makeSaveFolder(record, settings.cdrom);
    const MissionScan scan = scanMission(record, settings.cdrom);
    const NativePlan fitted = planForMaps(record, settings, plan, scan);
    const std::vector<std::string> command = portCommand(record, fitted, settings.cdrom, scan);
    if (const std::optional<std::string> argument = argumentWithControl(command)) {
        throw Failure("the port would be given " + *argument + ", which holds a control character: it is not started");
    }
    const PortLog log = openPortLog();
    return runPort(record, fitted, command, log, saveFolder(record, settings.cdrom));
}

void cleanUpNatively(const LaunchRecord& record, const fs::path& cdrom) {
    const Removal removal = removeUnpacked(record, cdrom);
    const std::string what = removal.files == 0 ? record.archive + " has no unpacked files to remove"
                                                : "removed " + amountText(removal) + " of " + record.archive;
    std::printf("%s; its saves are kept\n", printableText(what).c_str());
}

int cleanUpEveryMission() {
    const Removal removal = removeEveryUnpacked();
    const std::string missions = std::to_string(removal.missions) + (removal.missions == 1 ? " mission" : " missions");
    if (removal.files == 0 && removal.missions == 0) {
        std::puts("no unpacked mission to remove; every save is kept");
    } else {
        std::printf("removed %s of %s; every save is kept\n", amountText(removal).c_str(), missions.c_str());
    }
    return removal.left == 0 ? 0 : 1;
}

}  // namespace zeph::run
