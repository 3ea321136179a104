#include "utility/port_kinds.hpp"

namespace zeph {
namespace {

// Checked by hand with Debian's ports: chocolate crashes on sprites, flats and Boom specials and
// ignores DEHACKED lumps; crispy merges and loads them, yet leaves Boom's doors dead; dsda-doom
// organises its saves below its own data folder and writes screenshots to the current one.
// clang-format off
constexpr std::array<PortKind, 5> kPortKinds = {{
    {.name = "crispy-doom",    .programs = {"crispy-doom", "crispy-heretic"},       .saves = SaveOption::Savedir,
     .mergesGraphics = true,  .loadsDehackedLumps = true,  .playsBoomMaps = false, .searchedForBoomOnly = false,
     .takesComplevel = false, .dataOption = "",      .shotOption = ""},
    {.name = "chocolate-doom", .programs = {"chocolate-doom", "chocolate-heretic"}, .saves = SaveOption::Savedir,
     .mergesGraphics = false, .loadsDehackedLumps = false, .playsBoomMaps = false, .searchedForBoomOnly = false,
     .takesComplevel = false, .dataOption = "",      .shotOption = ""},
    {.name = "dsda-doom",      .programs = {"dsda-doom", "dsda-heretic"},           .saves = SaveOption::Save,
     .mergesGraphics = true,  .loadsDehackedLumps = true,  .playsBoomMaps = true,  .searchedForBoomOnly = false,
     .takesComplevel = true,  .dataOption = "-data", .shotOption = "-shotdir"},
    {.name = "prboom-plus",    .programs = {"prboom-plus", ""},                     .saves = SaveOption::Save,
     .mergesGraphics = true,  .loadsDehackedLumps = true,  .playsBoomMaps = true,  .searchedForBoomOnly = true,
     .takesComplevel = true,  .dataOption = "-data", .shotOption = "-shotdir"},
    {.name = "",               .programs = {"", ""},                                .saves = SaveOption::Savedir,
     .mergesGraphics = true,  .loadsDehackedLumps = true,  .playsBoomMaps = true,  .searchedForBoomOnly = false,
     .takesComplevel = false, .dataOption = "",      .shotOption = ""},  // any other port
}};
// clang-format on

struct Alternative {
    std::string_view name;
    PortFamily family;
    bool boomOnly;
};
// Debian's alternatives, each whichever port the user chose.
// clang-format off
constexpr std::array<Alternative, 3> kAlternatives = {{
    {.name = "doom",    .family = PortFamily::Doom,    .boomOnly = false},
    {.name = "heretic", .family = PortFamily::Heretic, .boomOnly = false},
    {.name = "boom",    .family = PortFamily::Doom,    .boomOnly = true},
}};
// clang-format on

std::size_t indexOf(PortFamily family) { return family == PortFamily::Heretic ? 1 : 0; }

void addNames(std::vector<std::string_view>& names, PortFamily family, bool boomOnly) {
    for (const Alternative& alternative : kAlternatives) {
        if (alternative.family == family && alternative.boomOnly == boomOnly) names.push_back(alternative.name);
    }
    for (const PortKind& kind : kPortKinds) {
        const std::string_view program = kind.programs[indexOf(family)];
        if (!program.empty() && kind.searchedForBoomOnly == boomOnly) names.push_back(program);
    }
}

}  // namespace

const PortKind& portKindOf(std::string_view program) {
    for (const PortKind& kind : kPortKinds) {
        for (const std::string_view name : kind.programs) {
            if (!name.empty() && name == program) return kind;
        }
    }
    return kPortKinds.back();
}

std::vector<std::string_view> portSearchNames(PortFamily family, bool boomMap) {
    std::vector<std::string_view> names;
    addNames(names, family, false);
    if (boomMap && family == PortFamily::Doom) addNames(names, family, true);
    return names;
}

}  // namespace zeph
