#include "launch/solution_script.hpp"
#include "launch/launch_record_writer.hpp"
#include "launch/line_names.hpp"
#include "shell/welcome.hpp"

#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"
#include "utility/text.hpp"

namespace zeph {

BatchLines buildSolutionScript(const State& s, const PickedLine& picked) {
    const std::string unzip = trimRight(s.settings.unpacker());
    const std::string cd = trimRight(s.settings.cdRoot());
    const std::string& viewer = s.settings.viewer();
    const std::string ending = upperAscii(trimRight(viewer)) == "TYPE" ? " |MORE" : " ";
    const std::string& archive = picked.archive;
    const bool packed = isPackedSolution(archive);

    auto names = [&picked](auto&& each) {
        each(picked.files[1]);
        for (std::size_t k = 2; k <= 4; ++k) {
            if (!picked.files[k].empty()) each(picked.files[k]);
        }
    };
    BatchLines lines;
    if (packed) {
        names([&](const std::string& name) {
            lines.push_back(unzip + " " + cd + std::string(kSolutionsFolder) + "\\" + picked.stem + " " + name);
        });
        names([&](const std::string& name) { lines.push_back(viewer + " " + name + ending); });
        names([&](const std::string& name) { lines.push_back("DEL " + name); });
    } else {
        // A plain file is shown where it is: nothing was unpacked, so nothing is deleted.
        lines.push_back(viewer + " " + archive + ending);
    }
    lines.push_back("ZEPH.BAT");
    return lines;
}

bool isPackedSolution(const std::string& archive) {
    // The length test comes first because size() - 3 would wrap around for a shorter name.
    return archive.size() >= 3 && upperAscii(archive.substr(archive.size() - 3)) == "ZIP";
}

LaunchRecord solutionRecord(const State& s, const PickedLine& picked) {
    LaunchRecord record;
    record.id = newLaunchId();
    record.kind = LaunchKind::Solution;
    const bool packed = isPackedSolution(picked.archive);
    record.archive = packed ? std::string(kSolutionsFolder) + "\\" + picked.stem + "ZIP" : picked.archive;
    if (packed) {
        lineFiles(picked, 4, record.files);
        unpackingTools(s, record);
    } else {
        record.files.push_back(picked.archive);
    }
    record.colours = chosenColours(s);
    return record;
}

void checkSolutionNames(const PickedLine& picked, const DosDisk& disk) {
    if (!isPackedSolution(picked.archive)) {
        requireSafeName("archive name", picked.archive);
        return;
    }
    checkLineNames(picked);
    // Each unpacked name gets a DEL line in the collection folder: it must not be one of its files.
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string& name = picked.files[k];
        if (!name.empty() && disk.exists(name)) {
            requirePlain(false, "file name " + std::to_string(k) + " (a file of the collection folder)", name);
        }
    }
}

void writeSolutionScript(Context& ctx, const PickedLine& picked) {
    checkSolutionNames(picked, ctx.disk);
    requireWritable(ctx.disk, {"PLAYIT.BAT", kLaunchRecordFile});
    writeLaunchRecord(ctx, solutionRecord(ctx.state, picked));
    writeBatchFile(ctx, "PLAYIT.BAT", buildSolutionScript(ctx.state, picked));
}

}  // namespace zeph
