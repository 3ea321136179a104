/*
 * Writes the launch scripts, which ends the program by throwing ProgramEnd.
 */
#include "launch/add_on_choice.hpp"

#include "launch/launch_scripts.hpp"

namespace zeph {

void chooseAddOns(Context& ctx) { writeLaunchScripts(ctx); }

}  // namespace zeph
