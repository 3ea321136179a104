#include "launch/solution_script.hpp"
#include "launch/launch_record_writer.hpp"
#include "launch/line_names.hpp"
#include "shell/welcome.hpp"

#include "utility/collection_layout.hpp"
#include "utility/dos_names.hpp"
#include "utility/program_end.hpp"
#include "utility/text.hpp"

namespace zeph {

BatchLines buildSolutionScript(const State& s) {
    const LaunchRequest& r = s.launch;
    const std::string unzip = trimRight(s.settings.unpacker());
    const std::string cd = trimRight(s.settings.cdRoot());
    const std::string& viewer = s.settings.viewer();
    const std::string ending = upperAscii(trimRight(viewer)) == "TYPE" ? " |MORE" : " ";
    const std::string& archive = s.archiveName;
    const bool packed = isPackedSolution(archive);

    auto names = [&r](auto&& each) {
        each(r.extractName[1]);
        for (std::size_t k = 2; k <= 4; ++k) {
            if (!r.extractName[k].empty()) each(r.extractName[k]);
        }
    };
    BatchLines lines;
    if (packed) {
        names([&](const std::string& name) {
            lines.push_back(unzip + " " + cd + std::string(kSolutionsFolder) + "\\" + r.archiveStem + " " + name);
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
    return archive.size() >= 3 && upperAscii(archive.substr(archive.size() - 3)) == "ZIP";
}

LaunchRecord solutionRecord(const State& s) {
    LaunchRecord record;
    record.id = newLaunchId();
    record.kind = LaunchKind::Solution;
    const bool packed = isPackedSolution(s.archiveName);
    record.archive = packed ? std::string(kSolutionsFolder) + "\\" + s.launch.archiveStem + "ZIP" : s.archiveName;
    if (packed) {
        lineFiles(s.launch, 4, record.files);
    } else {
        record.files.push_back(s.archiveName);
    }
    record.colours = chosenColours(s);
    return record;
}

void checkSolutionNames(const State& s, const DosDisk& disk) {
    if (!isPackedSolution(s.archiveName)) {
        requireSafeName("archive name", s.archiveName);
        return;
    }
    checkCatalogueNames(s, 4);
    // Each unpacked name gets a DEL line in the collection folder: it must not be one of its files.
    for (std::size_t k = 1; k <= 4; ++k) {
        const std::string& name = s.launch.extractName[k];
        if (!name.empty() && disk.exists(name)) {
            requirePlain(false, "file name " + std::to_string(k) + " (a file of the collection folder)", name);
        }
    }
}

void writeSolutionScript(Context& ctx) {
    checkSolutionNames(ctx.state, ctx.disk);
    requireWritable(ctx.disk, {"PLAYIT.BAT", kLaunchRecordFile});
    writeLaunchRecord(ctx, solutionRecord(ctx.state));
    writeBatchFile(ctx, "PLAYIT.BAT", buildSolutionScript(ctx.state));
    throw ProgramEnd{0, {}};
}

}  // namespace zeph
