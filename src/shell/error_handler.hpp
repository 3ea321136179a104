// The one handler of file, drive and device failures in the interactive run.
#pragma once
#include <functional>

#include "shell/context.hpp"
#include "utility/dos_error.hpp"

namespace zeph {

// Shows the failure's message panel and waits for a key, then returns so that the caller starts
// the main menu again; a failure it does not know is reported on a cleared screen and ends the
// program (ProgramEnd with status 1).
void errorHandler(Context& ctx, const DosFailure& failure);

// Counts a device input/output error: true while it is one of the first five since the last
// message, when the failing step is skipped silently.
bool skipDeviceError(Context& ctx);

// Runs body (the main menu loop) with the handler in force: after a handled failure body runs
// again from its start, with all shared state kept.
void runWithErrorHandler(Context& ctx, const std::function<void(Context&)>& body);

}  // namespace zeph
