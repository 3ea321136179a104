#include "launch/solution_script.hpp"

namespace zeph {

void writeSolutionScript(Context&) {}

}  // namespace zeph
