#include "launch/solution_script.hpp"

#include "utility/program_end.hpp"
#include "utility/text.hpp"

namespace zeph {

BatchLines buildSolutionScript(const State& s) {
    const LaunchRequest& r = s.launch;
    const std::string unzip = trimRight(s.settings[9]);
    const std::string cd = trimRight(s.settings[8]);
    const std::string& viewer = s.settings[10];
    const std::string ending = upperAscii(trimRight(viewer)) == "TYPE" ? " |MORE" : " ";
    const std::string& archive = s.archiveName;
    const bool packed = archive.size() >= 3 && upperAscii(archive.substr(archive.size() - 3)) == "ZIP";

    auto names = [&r](auto&& each) {
        each(r.extractName[1]);
        for (std::size_t k = 2; k <= 4; ++k) {
            if (!r.extractName[k].empty()) each(r.extractName[k]);
        }
    };
    BatchLines lines;
    if (packed) {
        names([&](const std::string& name) { lines.push_back(unzip + " " + cd + "SOLVES\\" + r.archiveStem + " " + name); });
        names([&](const std::string& name) { lines.push_back(viewer + " " + name + ending); });
    } else {
        lines.push_back(viewer + " " + archive + ending);
    }
    names([&](const std::string& name) { lines.push_back("DEL " + name); });
    lines.push_back("ZEPH.BAT");
    return lines;
}

void writeSolutionScript(Context& ctx) {
    checkCatalogueNames(ctx.state, 4);
    writeBatchFile(ctx, "PLAYIT.BAT", buildSolutionScript(ctx.state));
    throw ProgramEnd{0, {}};
}

}  // namespace zeph
