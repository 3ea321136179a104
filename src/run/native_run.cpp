#include "run/native_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "run/cd_members.hpp"
#include "run/child_process.hpp"
#include "run/dos_world.hpp"
#include "run/port_log.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/cp437.hpp"
#include "utility/dos_disk.hpp"
#include "utility/host_file.hpp"
#include "utility/printable.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// A text of code page 437 for a terminal of UTF-8: line by line, DOS's end of file ending it.
std::string forTerminal(std::string_view text) {
    text = text.substr(0, text.find('\x1A'));
    std::string out;
    for (std::string line : splitOn(text, '\n')) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += cp437ToUtf8(line) + "\n";
    }
    return out;
}

// The texts of the solution, each read with a bound: unpacked from the CD, or the plain file in
// the collection folder.
std::string solutionText(const LaunchRecord& record, const RunSettings& settings, const fs::path& collection) {
    const bool packed = endsWith(upperAscii(record.archive), ".ZIP");
    if (!packed) {
        const fs::path file = DosDisk(collection, collection).resolve(record.archive);
        const std::optional<std::string> text = readBoundedFile(file, kMostTextBytes);
        if (!text) throw CdProblem("the solution " + record.archive + " cannot be read in " + collection.string());
        return forTerminal(*text);
    }
    const HeldFolder data = HeldFolder::make(zephDataFolder());
    const std::string scratch = scratchPathFor("solution").filename().string();
    data.removeTree(scratch);
    std::string all;
    try {
        const HeldFolder folder = data.folder(scratch, true);
        unpackFromCd(
            settings.cdrom, record.archive, [&](std::string_view member) { return fileNamed(record.files, member); },
            folder);
        for (const std::string& file : record.files) {
            const std::optional<std::string> text = readBoundedFile(folder.path() / file, kMostTextBytes);
            if (text) all += forTerminal(*text);
        }
    } catch (...) {
        data.removeTree(scratch);
        throw;
    }
    data.removeTree(scratch);
    return all;
}

// $PAGER's words (no shell reads them), else less.
std::vector<std::string> pagerCommand() {
    const char* pager = std::getenv("PAGER");
    std::vector<std::string> words;
    for (const std::string& word : splitOn(pager != nullptr ? pager : "", ' ')) {
        if (!word.empty()) words.push_back(word);
    }
    if (words.empty()) words.emplace_back("less");
    return words;
}

// The port started with its output in the log; its end said when it is not 0.
NativeEnd runPort(const LaunchRecord& record, const NativePlan& plan, const std::vector<std::string>& command,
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
    if (!end.started) {
        say("cannot start " + plan.port.program.string());
        return {1, false};
    }
    if (end.status != 0) std::fputs(failedPortReport(mission, plan.port.name, end, log.path).c_str(), stderr);
    return {end.status, true};
}

// The port and the IWAD, or why they cannot be had.
WayChosen nativeWay(const LaunchRecord& record, const RunSettings& settings) {
    WayChosen chosen;
    chosen.way = PlayWay::Native;
    // The DOS copy's folder counts for its IWAD, which the ports would not know of.
    chosen.plan = planNative(record, settings, hostFolderOnC(settings, record.gameFolder), chosen.why);
    return chosen;
}

// Why no port's window can open in this run; empty when one can.
std::string noWindowReason(const RunSettings& settings) {
    if (settings.headless) return "display = headless (or --headless) asks for no window";
    if (!hasGraphicalSession())
        return "there is no display for its window (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return {};
}

// The way taken by default: the port when it can play, else DOSBox; when neither can, both
// reasons, so that the user need not fix one to learn of the other.
WayChosen automaticWay(const LaunchRecord& record, const RunSettings& settings, Purpose purpose) {
    std::string portWhy = purpose == Purpose::Play ? noWindowReason(settings) : std::string();
    if (portWhy.empty()) {
        WayChosen native = nativeWay(record, settings);
        if (native.plan) return native;
        portWhy = native.why;
    }
    const std::string dosboxWhy = dosboxLack(settings);
    if (dosboxWhy.empty()) return {};
    WayChosen neither;
    neither.way = PlayWay::Native;
    neither.why = "neither way plays " + std::string(gameOf(record).shortName) + ": in a port, " + portWhy +
        "; in DOSBox, " + dosboxWhy;
    return neither;
}

}  // namespace

WayChosen chooseWay(const LaunchRecord& record, const RunSettings& settings, Forced forced, Purpose purpose) {
    if (record.kind != LaunchKind::Mission || forced == Forced::Dosbox) return {};
    const GameRow& game = gameOf(record);
    if (!isPortGame(game)) return {};
    const PlayWay set = forced == Forced::Native ? PlayWay::Native : playWayOf(settings, game);
    if (set == PlayWay::Dosbox) return {};
    // A port set in zeph-run.conf says the user plays natively: what it lacks is said, not
    // passed over for DOSBox.
    if (set == PlayWay::Native || !portSetting(settings, game.native.family).empty()) {
        return nativeWay(record, settings);
    }
    return automaticWay(record, settings, purpose);
}

std::string missionName(const LaunchRecord& record) {
    return record.title.empty() ? record.archive : cp437ToUtf8(record.title);
}

NativeEnd playNatively(const LaunchRecord& record, const RunSettings& settings, const NativePlan& plan, bool again) {
    if (!hasGraphicalSession()) {
        say("no display for " + plan.port.name +
            " (neither DISPLAY nor WAYLAND_DISPLAY is set): play from a "
            "graphical session, or use --dosbox");
        return {1, false};
    }
    std::vector<std::string> command;
    NativePlan fitted = plan;
    PortLog log;
    try {
        if (!again || !missionIsUnpacked(record, settings.cdrom)) unpackMission(record, settings.cdrom);
        makeSaveFolder(record, settings.cdrom);
        const MissionScan scan = scanMission(record, settings.cdrom);
        fitted = planForMaps(record, settings, plan, scan);
        command = portCommand(record, fitted, settings.cdrom, scan);
        if (const std::optional<std::string> argument = argumentWithControl(command)) {
            say("the port would be given " + *argument + ", which holds a control character: it is not started");
            return {1, false};
        }
        log = openPortLog();
    } catch (const std::exception& problem) {
        say(problem.what());
        return {1, false};
    }
    return runPort(record, fitted, command, log, saveFolder(record, settings.cdrom));
}

int cleanUpNatively(const LaunchRecord& record, const fs::path& cdrom) {
    Removal removal;
    try {
        removal = removeUnpacked(record, cdrom);
    } catch (const std::exception& problem) {
        say(problem.what());
        return 1;
    }
    const std::string what = removal.files == 0 ? record.archive + " has no unpacked files to remove"
                                                : "removed " + amountText(removal) + " of " + record.archive;
    std::printf("%s; its saves are kept\n", printableText(what).c_str());
    return 0;
}

int cleanUpEveryMission() {
    Removal removal;
    try {
        removal = removeEveryUnpacked();
    } catch (const std::exception& problem) {
        say(problem.what());
        return 1;
    }
    const std::string missions = std::to_string(removal.missions) + (removal.missions == 1 ? " mission" : " missions");
    if (removal.files == 0 && removal.missions == 0) {
        std::puts("no unpacked mission to remove; every save is kept");
    } else {
        std::printf("removed %s of %s; every save is kept\n", amountText(removal).c_str(), missions.c_str());
    }
    return removal.left == 0 ? 0 : 1;
}

int showSolution(const LaunchRecord& record, const RunSettings& settings, const fs::path& collection) {
    std::string text;
    fs::path file;
    try {
        text = solutionText(record, settings, collection);
        // For the pager, in zeph-run's own folder, where a later run sweeps it if this one is killed.
        const HostFile out = createScratchIn(HeldFolder::make(zephDataFolder()).path(), "page", file);
        writeAll(out, text, file);
    } catch (const std::exception& problem) {
        std::error_code ignored;
        if (!file.empty()) fs::remove(file, ignored);
        say(problem.what());
        return 1;
    }
    std::vector<std::string> command = pagerCommand();
    command.push_back(file.string());
    const ChildEnd end = runChild(command);
    if (!end.started) {
        say("cannot start the pager " + command.front() +
            " (only PATH's absolute folders are searched): the solution is shown here");
        std::fputs(text.c_str(), stdout);
    }
    std::error_code error;
    fs::remove(file, error);
    return 0;
}

}  // namespace zeph::run
