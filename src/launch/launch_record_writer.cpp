#include "launch/launch_record_writer.hpp"

#include "shell/welcome.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

// An add-on's archive below the CD root: its folder and the stem the line's archive name gave
// (FOO. of FOO.ZIP). A stem without its dot names no archive of the CD.
void addOn(std::string& archive, std::string& file, const std::string& dir, const std::string& stem,
           const std::string& name) {
    if (name.empty() || stem.empty() || stem.back() != '.') return;
    archive = dir + "\\" + stem + "ZIP";
    file = name;
}

}  // namespace

void lineFiles(const LaunchRequest& r, std::size_t most, std::vector<std::string>& files) {
    for (std::size_t k = 1; k <= most; ++k) {
        if (!r.extractName[k].empty()) files.push_back(r.extractName[k]);
    }
}

LaunchRecord missionRecord(const State& s) {
    const LaunchRequest& r = s.launch;
    LaunchRecord record;
    record.id = newLaunchId();
    record.game = std::string(r.game->shortName);
    record.gameFolder = trimRight(s.settings.gameFolder(r.game->number));
    record.archive = r.gameCdDir + r.groupCdDir + r.archiveStem + "ZIP";
    lineFiles(r, 10, record.files);
    addOn(record.soundArchive, record.soundFile, r.soundDir, r.soundStem, r.soundFile);
    addOn(record.musicArchive, record.musicFile, r.musicDir, r.musicStem, r.musicFile);
    record.title = r.title;
    record.colours = chosenColours(s);
    return record;
}

void writeLaunchRecord(Context& ctx, const LaunchRecord& record) {
    ctx.disk.replaceFile(kLaunchRecordFile, formatLaunchRecord(record));
}

}  // namespace zeph
