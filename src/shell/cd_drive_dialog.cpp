#include "shell/cd_drive_dialog.hpp"

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/keys.hpp"
#include "utility/text.hpp"

namespace zeph {

void askCdDrive(Context& ctx) {
    State& s = ctx.state;
    drawPanel(ctx, {16, 10, 18, 68, "Current Quorvane CD-ROM Drive = " + s.settings.cdRoot()});
    moveAndWrite(ctx, 17, 12, "Enter new CD-ROM drive letter (A, B, C, etc.)", true);
    for (;;) {
        const std::string key = readKey(ctx);
        if (isAllLetters(key) != 0) {
            s.settings.setCdRoot(trimRight(upperAscii(key)) + ":\\");
            return;
        }
        if (keyFirst(key) == kEscape) return;
    }
}

}  // namespace zeph
