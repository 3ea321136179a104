// The end of the program from anywhere inside it: main catches it, lets the files close, restores
// the terminal and leaves with the status it carries.
#pragma once

namespace zeph {

struct ProgramEnd {
    int status = 0;
};

}  // namespace zeph
