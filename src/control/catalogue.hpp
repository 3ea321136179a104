// Catalogue files and the description picker: one line per mission, solution or add-on, with
// the archive name, the played mark, a description and the names of the files to take out.
#pragma once
#include "shell/context.hpp"

namespace zeph {

void pickDescription(Context& ctx);
void readChosenEntry(Context& ctx);

}  // namespace zeph
