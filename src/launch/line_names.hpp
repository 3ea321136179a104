// The names a catalogue line brings to the batch files: checked before any of them is written.
#pragma once
#include "utility/picked_line.hpp"

namespace zeph {

// Throw "bad file name" (52) when a name that came from a catalogue is not a plain DOS name or
// an add-on folder is not made of them: such a name must never reach a command line.
void checkLineNames(const PickedLine& line);
void checkAddOnNames(const PickedAddOn& addOn);

}  // namespace zeph
