// zeph-make-help SOURCE OUTPUT: builds the help file ZEPH.HLP from its readable source.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "shell/help_source.hpp"
#include "utility/command_line.hpp"
#include "utility/printable.hpp"

int main(int argc, char** argv) {
    CLI::App app(
        "Builds the help file ZEPH.HLP that zeph shows from its readable source: pages of\n"
        "text under their help contexts, as demo/help.txt writes them.",
        "zeph-make-help");
    zeph::describeProgram(app, "Usage: zeph-make-help SOURCE OUTPUT",
                          "Exit status: 0 written, 1 the source cannot be read or is wrong, or the\n"
                          "help file cannot be written, 2 bad options. See zeph-make-help(1).");
    std::string sourcePath, outputPath;
    app.add_option("SOURCE", sourcePath, "the help text")->required();
    app.add_option("OUTPUT", outputPath, "the help file to write")->required();
    // A returned status ends the program at once; the two paths are used only once parsing has
    // yielded none.
    if (const std::optional<int> status = zeph::parseCommandLine(app, argc, argv)) return *status;
    // Binary mode passes the line endings on to buildHelpFile unchanged.
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zeph-make-help: cannot read %s\n", zeph::printableText(sourcePath).c_str());
        return 1;
    }
    std::ostringstream source;
    // An empty source sets the fail state of this stream, but str() still returns an empty text,
    // which is left to buildHelpFile to judge.
    source << in.rdbuf();
    const zeph::HelpBuild build = zeph::buildHelpFile(source.str());
    // Checked before the output is opened, because opening truncates it: a wrong source leaves an
    // earlier help file as it was.
    if (!build.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", zeph::printableText(sourcePath).c_str(),
                     zeph::printableText(build.error).c_str());
        return 1;
    }
    std::ofstream out(outputPath, std::ios::binary);
    out << build.file;
    // The flush pushes out buffered bytes, so a full disk shows here. A failed open is caught here
    // too, since the stream stays failed.
    if (!out.flush()) {
        std::fprintf(stderr, "zeph-make-help: cannot write %s\n", zeph::printableText(outputPath).c_str());
        return 1;
    }
    return 0;
}
