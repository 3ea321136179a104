// zeph-make-help SOURCE OUTPUT: builds the help file ZEPH.HLP from its readable source.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "shell/help_source.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: zeph-make-help SOURCE.txt ZEPH.HLP\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "zeph-make-help: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream source;
    source << in.rdbuf();
    const zeph::HelpBuild build = zeph::buildHelpFile(source.str());
    if (!build.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], build.error.c_str());
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << build.file;
    if (!out.flush()) {
        std::fprintf(stderr, "zeph-make-help: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
