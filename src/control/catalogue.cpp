#include "control/catalogue.hpp"

namespace zeph {

// The picker arrives with the catalogues; until then every chain returns to the main menu.
void pickDescription(Context& ctx) { ctx.state.backToMain = 1; }

void readChosenEntry(Context& ctx) { pickDescription(ctx); }

}  // namespace zeph
