#include "run/dos_world.hpp"

#include <cstdio>
#include <cstdlib>

#include "run/cd_members.hpp"
#include "run/child_process.hpp"
#include "run/failure.hpp"
#include "utility/atomic_replace.hpp"
#include "utility/dos_disk.hpp"
#include "utility/dos_names.hpp"
#include "utility/printable.hpp"
#include "utility/setting_rules.hpp"
#include "utility/text.hpp"
#include "utility/text_file.hpp"

namespace zeph::run {
namespace fs = std::filesystem;
namespace {

// Applies to headless runs only. The message in runBatch spells out 600 s, so the two must change
// together.
constexpr auto kDosboxLimit = std::chrono::seconds(600);

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool isFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

std::optional<fs::path> hostFolderOnC(const RunSettings& settings, const std::string& dosFolder) {
    // Only drive C, in either case, has a host folder here. The shape is tested before the first
    // letter is compared.
    if (settings.cDrive.empty() || !isDosFolderWithDrive(dosFolder) || upperAscii(dosFolder.substr(0, 1)) != "C")
        return std::nullopt;
    const fs::path host = DosDisk(settings.cDrive, settings.cDrive).resolve(dosFolder);
    if (!isFolder(host)) return std::nullopt;
    return host;
}

void say(const std::string& message) { std::fprintf(stderr, "zeph-run: %s\n", printableText(message).c_str()); }

DosWorld::DosWorld(RunSettings settings, fs::path collection)
    : settings_(std::move(settings)), collection_(std::move(collection)) {}

std::optional<fs::path> DosWorld::onC(const std::string& dosFolder) const {
    return hostFolderOnC(settings_, dosFolder);
}

bool DosWorld::onCdrom(const std::string& dosPath) const { return cdHolds(settings_.cdrom, dosPath); }

bool DosWorld::hasProgram(const std::string& program) const {
    // A program with a folder is looked for there alone; a bare name is tried in each folder of
    // path and then in C:\.
    const std::size_t slash = program.rfind('\\');
    const std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    std::vector<std::string> places;
    if (slash != std::string::npos) {
        // "C:\TOOLS\PKUNZIP" gives "C:\TOOLS". In "C:\PKUNZIP" the backslash is at 2 and is kept,
        // because "C:" without it is not the root folder.
        places.push_back(program.substr(0, slash == 2 ? 3 : slash));
    } else {
        places = splitOn(settings_.dosPath, ';');
        places.push_back("C:\\");
    }
    const DosDisk disk(settings_.cDrive, settings_.cDrive);
    for (const std::string& place : places) {
        const std::optional<fs::path> host = onC(place);
        // A folder of path that is not on C:, or not there, is skipped rather than reported.
        if (!host) continue;
        const bool dotted = name.find('.') != std::string::npos;
        for (const std::string& candidate : {name, name + ".EXE", name + ".COM", name + ".BAT"}) {
            // A name with a dot is taken as complete: UNZIP.EXE is not also tried as
            // UNZIP.EXE.EXE.
            if (dotted && candidate != name) continue;
            if (isPlainDosName(candidate) &&
                isFile(disk.resolve(std::string(place).append(place.back() == '\\' ? "" : "\\").append(candidate)))) {
                return true;
            }
        }
    }
    return false;
}

std::string DosWorld::missingGameFolder(const std::string& game) const {
    // The game's folder goes into DOSBox's commands later: it must be a DOS folder.
    if (!settingProblem(SettingRule::GameFolder, game).empty())
        return "the game's directory " + game + " is not a DOS folder such as C:\\DOOM: set it in zeph's setup menu";
    if (!onC(game)) {
        return "the game's directory " + game + " (set in the setup menu) is not in " + settings_.cDrive.string() +
            ": make the folder, or set the right one in zeph's setup menu";
    }
    return {};
}

std::string DosWorld::missingForPlayit(const LaunchRecord& record) const {
    if (!record.gameFolder.empty()) {
        if (std::string missing = missingGameFolder(record.gameFolder); !missing.empty()) return missing;
    }
    const std::vector<std::string> archives = archivesOnCd(record);
    for (const std::string& archive : archives) {
        if (!onCdrom(archive)) {
            return "the archive " + record.cdRoot + archive + " is not on the CD-ROM at " + settings_.cdrom.string() +
                ": set cdrom in zeph-run.conf, or the CD-ROM drive in zeph's setup menu";
        }
    }
    const std::string unpacker = record.unpacker.substr(0, programNameLength(record.unpacker));
    if (!archives.empty() && !hasProgram(unpacker)) {
        return "the unpacking program " + unpacker + " (UNZIP PROGRAM in zeph's setup menu) is not on path (" +
            settings_.dosPath + ") or C:\\ in " + settings_.cDrive.string();
    }
    return {};
}

// DOSBox runs the autoexec lines from top to bottom, so the drives are mounted before any line
// that uses them.
std::string DosWorld::configuration(const std::string& batch, const std::string& dosFolder,
                                    const fs::path& scratch) const {
    const RunSettings& s = settings_;
    std::string conf = "[autoexec]\n";
    // Host paths were checked to hold no quote and no line end: each stays one quoted argument.
    conf += "mount c \"" + s.cDrive.string() + "\"\n";
    // A CD-ROM that is not a folder is taken to be an image, which DOSBox mounts with a different
    // command.
    conf += isFolder(s.cdrom) ? "mount d \"" + s.cdrom.string() + "\"\n"
                              : "imgmount d \"" + s.cdrom.string() + "\" -t iso\n";
    conf += std::string("mount ") + s.collectionDrive + " \"" + collection_.string() + "\"\n";
    // Z: holds DOSBox's own commands; it is added because SET PATH replaces the path that included
    // it.
    if (!s.dosPath.empty()) conf += "SET PATH=" + s.dosPath + ";Z:\\\n";
    // The drive is a single char: adding it straight to the literal would move a pointer instead
    // of joining text.
    conf += std::string(1, s.collectionDrive) + ":\n";
    // CD does not change the current drive, so "C:\DOOM" becomes the two lines "C:" and "CD
    // \DOOM".
    if (!dosFolder.empty()) conf += dosFolder.substr(0, 2) + "\nCD " + dosFolder.substr(2) + "\n";
    if (s.headless) {
        // Y: is the scratch folder, so OUT.TXT can be read on the host afterwards. A second
        // COMMAND lets the redirection cover the whole batch file, and exit closes DOSBox, which
        // would otherwise wait at its prompt until the limit.
        conf += "mount y \"" + scratch.string() + "\"\nCOMMAND /C " + batch + " > Y:\\OUT.TXT\nexit\n";
    } else {
        conf += batch + "\n";
    }
    return conf;
}

void DosWorld::runBatch(const std::string& batch, const std::string& dosFolder) const {
    char pattern[] = "/tmp/zeph-run.XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) throw Failure("cannot make a scratch folder in /tmp");
    const fs::path scratch = made;
    replaceAtomically(scratch / "dosbox.conf", 0600,
                      [&](const ContentSink& sink) { sink(configuration(batch, dosFolder, scratch)); });
    ChildOptions options;
    options.quiet = true;
    if (settings_.headless) {
        options.environment = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        options.limit = kDosboxLimit;
    }
    const ChildEnd end =
        runChild({settings_.dosbox, "-conf", (scratch / "dosbox.conf").string(), "-noconsole"}, options);
    if (settings_.headless) {
        if (const std::optional<std::string> shown = readBoundedFile(scratch / "OUT.TXT", kMostTextBytes * 16)) {
            std::fputs(printableDosText(*shown).c_str(), stdout);
            std::fflush(stdout);
        }
    }
    std::error_code error;
    fs::remove_all(scratch, error);
    if (!end.started)
        throw Failure("cannot start DOSBox (" + settings_.dosbox +
                      "): only PATH's absolute folders are searched for it");
    if (end.timedOut) throw Failure("DOSBox did not finish within 600 s and was stopped");
    if (end.status != 0) throw Failure("DOSBox ended with status " + std::to_string(end.status));
}

}  // namespace zeph::run
