// The welcome screen, on which the colours of the run are chosen.
#pragma once
#include <optional>

#include "shell/context.hpp"
#include "utility/welcome_colours.hpp"

namespace zeph {

void showWelcome(Context& ctx);
// What the welcome screen leaves when these colours are chosen on it, without showing it.
void takeWelcomeColours(Context& ctx, const WelcomeColours& colours);
// The colours the run uses, as the welcome screen left them; nothing before it ran.
std::optional<WelcomeColours> chosenColours(const State& s);

}  // namespace zeph
