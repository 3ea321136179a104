// The command line of every C++ program of the project, as Unix tools have it: -h/--help with
// the usage line first, -V/--version, and one line on stderr with exit status 2 for a usage error.
#pragma once
#include <CLI/CLI.hpp>
#include <optional>
#include <string>

namespace zeph {

// An App named program, with its usage line(s), description and footer (files, exit statuses,
// manual page), and -V/--version printing "program VERSION".
void describeProgram(CLI::App& app, const std::string& usage, const std::string& footer);

// Parses the arguments: nothing when the program goes on; else the exit status after --help or
// --version (0) or a usage error (2, with one line on stderr naming the program).
std::optional<int> parseCommandLine(CLI::App& app, int argc, char** argv);

// The project's one version, from the build.
const char* projectVersion();

}  // namespace zeph
