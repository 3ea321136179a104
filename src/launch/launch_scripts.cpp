#include "launch/launch_scripts.hpp"

namespace zeph {

void writeBatchFile(Context& ctx, const std::string& name, const std::vector<std::string>& lines) {
    std::string content;
    for (const std::string& line : lines) content += line + "\r\n";
    ctx.disk.replaceFile(name, content);
}

void writeLaunchScripts(Context&) {}

void writeExitScript(Context& ctx) { writeBatchFile(ctx, "PLAYIT.BAT", {"@ECHO               Brellix"}); }

}  // namespace zeph
