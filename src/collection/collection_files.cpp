#include "collection/collection_files.hpp"

#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string_view>

#include "utility/byte_source.hpp"

#include "utility/collection_layout.hpp"
#include "utility/printable.hpp"
#include "utility/settings.hpp"

namespace zeph::collection {
namespace fs = std::filesystem;

// A file that is missing or cannot be opened gives an empty string, not an exception, so a caller
// that must tell missing from empty has to test for the file itself.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

void writeIfMissing(const DosDisk& disk, const std::string& name, const std::string& content) {
    if (!disk.exists(name)) disk.replaceFile(name, content);
}

constexpr const char* kZephBat =
    "@ECHO OFF\r\nREM Asks zeph-run for the loader again, and leaves DOS.\r\n"
    "COPY ZEPH.BAT ZEPHRUN.TAG\r\nEXIT\r\n";
constexpr const char* kRunConf =
    "# Settings of zeph-run for this collection. A relative folder is this collection's; ~ is your home.\n\n"
    "# The folder that holds your DOS games: drive C: in DOSBox. DRIVES.DAT names the games' folders\n"
    "# on it (C:\\DOOM and so on). Needed only for the games played in DOSBox.\n"
    "c_drive =\n\n"
    "# The CD-ROM: its folder, or an ISO image of it. Drive D: in DOSBox, as in DRIVES.DAT.\n"
    "cdrom = cd\n\n"
    "# The DOSBox program.\n"
    "dosbox = dosbox\n\n"
    "# windowed: DOSBox opens a window and you play; headless: no window and no sound.\n"
    "display = windowed\n\n"
    "# Folders DOS searches for programs such as PKUNZIP, separated by semicolons.\n"
    "path = C:\\TOOLS\n\n"
    "# The drive letter under which DOS sees this collection.\n"
    "collection_drive = E\n\n"
    "# DOOM, DOOM II and HERETIC: auto plays them in a source port when one and an IWAD are found\n"
    "# (your doom.wad, doom2.wad or heretic.wad, else Freedoom's), else in DOSBox; native or dosbox\n"
    "# chooses. Their files are unpacked under ~/.local/share/zeph/missions and their saves kept in\n"
    "# ~/.local/share/zeph/saves ($XDG_DATA_HOME/zeph when it is set): your DOS folders stay as they are.\n"
    "play_doom = auto\n"
    "play_doom2 = auto\n"
    "play_heretic = auto\n"
    "\n"
    "# The port, a name looked for on PATH and then in /usr/games, or a path; empty: the first of\n"
    "# doom, crispy-doom, chocolate-doom and dsda-doom (heretic, crispy-heretic, ... for HERETIC) there.\n"
    "doom_port =\n"
    "heretic_port =\n"
    "\n"
    "# The IWAD each game is played on, a whole path (or ~/...); empty: your doom.wad, doom2.wad or\n"
    "# heretic.wad, else Freedoom's, found where the ports look: DOOMWADDIR, DOOMWADPATH,\n"
    "# ~/.local/share/games/doom, games/doom in each folder of $XDG_DATA_DIRS (else\n"
    "# /usr/local/share/games/doom and /usr/share/games/doom), Steam's folders in ~/.steam.\n"
    "doom_iwad =\n"
    "doom2_iwad =\n"
    "heretic_iwad =\n\n"
    "# The skill a mission starts at, 1 to 5; empty: the port's own.\n"
    "skill =\n\n"
    "# Your own options for the port, apart by blanks, given after the mission's files; no shell\n"
    "# reads them. For example: -nomusic -fullscreen\n"
    "doom_port_args =\n"
    "heretic_port_args =\n";

// ZEPH.HLP as an earlier builder wrote it, by its size and SHA-256: each help file that
// tools/make_help built of demo/help.txt so far.
struct EarlierHelp {
    std::uint64_t size;
    std::string_view sha256;
};
constexpr std::array kEarlierHelp{
    EarlierHelp{23940, "a76eaad446517b3a1e354678916a6fe1d73b38cfe6d5bea1f677f87f80e8a9bf"},
};

std::string sha256Of(std::string_view bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    sha256_digest(&context, digest.size(), digest.data());
    constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : digest) text.append({kHex[byte >> 4], kHex[byte & 15]});
    return text;
}

// Whether the collection's ZEPH.HLP is byte for byte one an earlier builder wrote: then it is
// ours to replace. Read only when its size is one of theirs, so a large file of the user's is not.
bool isEarlierHelp(const DosDisk& disk) {
    std::string bytes;
    try {
        const FileBytes file(disk.resolve("ZEPH.HLP"));
        const auto known = std::find_if(kEarlierHelp.begin(), kEarlierHelp.end(),
                                        [&](const EarlierHelp& help) { return help.size == file.size(); });
        if (known == kEarlierHelp.end()) return false;
        bytes.resize(file.size());
        if (!file.readAt(0, bytes)) return false;
    } catch (const std::exception&) {
        return false;
    }
    const std::string digest = sha256Of(bytes);
    return std::any_of(kEarlierHelp.begin(), kEarlierHelp.end(),
                       [&](const EarlierHelp& help) { return help.sha256 == digest; });
}

// The help file, where the collection has none or has one an earlier builder wrote; the user's
// own is never touched.
void writeHelp(const DosDisk& disk, const fs::path& helpFile) {
    std::error_code error;
    if (!fs::is_regular_file(helpFile, error)) return;
    if (disk.exists("ZEPH.HLP") && !isEarlierHelp(disk)) return;
    const std::string help = readFile(helpFile);
    if (!disk.exists("ZEPH.HLP") || disk.readAll("ZEPH.HLP") != help) disk.replaceFile("ZEPH.HLP", help);
}

}  // namespace

void writeExtras(const DosDisk& disk, const BuildOptions& options) {
    writeIfMissing(disk, "DRIVES.DAT", defaultSettingsText());
    writeIfMissing(disk, "ZEPH.BAT", kZephBat);
    // Never through a link planted at its name: a dangling one is replaced by the file itself.
    writeIfMissing(disk, "zeph-run.conf", kRunConf);
    writeHelp(disk, options.helpFile);
}

void writeLog(const fs::path& collection, const DosDisk& disk, const BuildReport& report) {
    std::string log;
    // Names and reasons come from the archives: the log shows them, it never carries escapes.
    for (const LeftOut& l : report.leftOut) log += printableText(l.source.string() + ": " + l.reason, true) + "\n";
    for (const LeftOut& l : report.notes) log += printableText(l.source.string() + ": " + l.reason, true) + "\n";
    // With nothing to report and no log yet, both texts are empty and compare equal; the second
    // test then still creates the empty log. A log with the same text is not written again.
    if (readFile(collection / kLogFile) != log || !fs::exists(collection / kLogFile)) disk.replaceFile(kLogFile, log);
}

void requireWritable(const fs::path& collection) {
    std::error_code error;
    fs::create_directories(collection, error);
    // Creating a folder that is already there succeeds whatever its permissions, so write access
    // is asked for separately. The system's reason joins the message only when the creation
    // failed.
    if (error || ::access(collection.c_str(), W_OK) != 0) {
        throw BuildFailure("cannot write into " + collection.string() + (error ? ": " + error.message() : ""));
    }
}

}  // namespace zeph::collection
