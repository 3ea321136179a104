#include "utility/port_kinds.hpp"

namespace zeph {
namespace {

// Checked by hand with Debian's ports: chocolate crashes on sprites, flats and Boom specials and
// ignores DEHACKED lumps; crispy merges and loads them, yet leaves Boom's doors dead; dsda-doom
// organises its saves below its own data folder and writes screenshots to the current one.
constexpr std::array<PortKind, 5> kPortKinds = {{
    {.name = "crispy-doom", .programs = {"crispy-doom", "crispy-heretic"}, .playsBoomMaps = false},
    {.name = "chocolate-doom",
     .programs = {"chocolate-doom", "chocolate-heretic"},
     .mergesGraphics = false,
     .loadsDehackedLumps = false,
     .playsBoomMaps = false},
    {.name = "dsda-doom",
     .programs = {"dsda-doom", "dsda-heretic"},
     .saves = SaveOption::Save,
     .takesComplevel = true,
     .dataOption = "-data",
     .shotOption = "-shotdir"},
    {.name = "prboom-plus",
     .programs = {"prboom-plus", ""},
     .saves = SaveOption::Save,
     .searchedForBoomOnly = true,
     .takesComplevel = true,
     .dataOption = "-data",
     .shotOption = "-shotdir"},
    {.name = "", .programs = {"", ""}},  // any other port
}};

struct Alternative {
    std::string_view name;
    PortFamily family;
    bool boomOnly;
};
// Debian's alternatives, each whichever port the user chose.
constexpr std::array<Alternative, 3> kAlternatives = {
    {{"doom", PortFamily::Doom, false}, {"heretic", PortFamily::Heretic, false}, {"boom", PortFamily::Doom, true}}};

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
