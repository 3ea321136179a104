// The end of the program from anywhere inside it: main catches it, lets the files close, restores
// the terminal and leaves with the status it carries, printing the message if there is one.
#pragma once
#include <string>

namespace zeph {

struct ProgramEnd {
    int status = 0;
    std::string message;
};

}  // namespace zeph
