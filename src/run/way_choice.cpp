#include "run/way_choice.hpp"

#include "run/dos_world.hpp"

namespace zeph::run {
namespace {

// The port and the IWAD, or why they cannot be had.
WayChosen nativeWay(const LaunchRecord& record, const RunSettings& settings) {
    WayChosen chosen;
    chosen.way = PlayWay::Native;
    // The DOS copy's folder counts for its IWAD, which the ports would not know of.
    try {
        chosen.plan = planNative(record, settings, hostFolderOnC(settings, record.gameFolder));
    } catch (const Failure& lack) {
        chosen.why = lack.what();
    }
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
}  // namespace zeph::run
