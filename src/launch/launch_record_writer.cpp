#include "launch/launch_record_writer.hpp"

#include "shell/welcome.hpp"
#include "utility/setting_rules.hpp"
#include "utility/text.hpp"

namespace zeph {
namespace {

// An add-on's archive below the CD root: its folder and the stem the line's archive name gave
// (FOO. of FOO.ZIP). A stem without its dot names no archive of the CD.
void addOn(std::string& archive, std::string& file, const PickedAddOn& picked) {
    if (picked.file.empty() || picked.stem.empty() || picked.stem.back() != '.') return;
    archive = picked.folder + "\\" + picked.stem + "ZIP";
    file = picked.file;
}

}  // namespace

void lineFiles(const PickedLine& line, std::size_t most, std::vector<std::string>& files) {
    for (std::size_t k = 1; k <= most; ++k) {
        if (!line.files[k].empty()) files.push_back(line.files[k]);
    }
}

void unpackingTools(const State& s, LaunchRecord& record) {
    record.unpacker = trimRight(s.settings.unpacker());
    record.cdRoot = trimRight(s.settings.cdRoot());
}

LaunchRecord missionRecord(const State& s, const LaunchRequest& r) {
    LaunchRecord record;
    record.id = newLaunchId();
    record.game = r.game;
    record.gameFolder = trimRight(s.settings.gameFolder(r.game->number));
    record.archive = r.gameCdDir + r.groupCdDir + r.line.stem + "ZIP";
    lineFiles(r.line, 10, record.files);
    addOn(record.soundArchive, record.soundFile, r.line.sound);
    addOn(record.musicArchive, record.musicFile, r.line.music);
    record.title = r.line.title;
    unpackingTools(s, record);
    record.colours = chosenColours(s);
    return record;
}

void writeLaunchRecord(Context& ctx, const LaunchRecord& record) {
    ctx.disk.replaceFile(kLaunchRecordFile, formatLaunchRecord(record));
}

}  // namespace zeph
