/*
 * Keeps the interactive run going through disk and device failures. runWithErrorHandler runs the
 * body and passes a DosFailure to errorHandler; if that returns, the body starts again, and if the
 * code has no panel, ProgramEnd leaves the loop. Device errors can also arrive through the disk's
 * hook, skipDeviceError, and both ways count in the same deviceErrorCount.
 */
#include "shell/error_handler.hpp"

#include <span>

#include "shell/console.hpp"
#include "utility/cell_routines.hpp"
#include "utility/program_end.hpp"

namespace zeph {
namespace {

constexpr int kSilentDeviceErrors = 5;

// The initializer_list does not own its texts: copying a panel copies only a view of them, so they
// must live as long as the table does.
struct MessagePanel {
    int code;
    int top, left, bottom, right;
    std::initializer_list<PlacedText> lines;
};

// Text positions are screen positions, not offsets into the panel: the first panel spans rows 10
// to 15, and its text fills rows 11 to 14. Moving a panel means moving its lines too.
const MessagePanel kPanels[] = {
    {24,
     10,
     20,
     15,
     60,
     {{11, 22, "ARE YOU SURE YOUR PRINTER IS ONLINE?", true},
      {12, 22, "THE PROGRAM IS GIVING YOU A DEVICE", true},
      {13, 22, "TIMEOUT ERROR WHICH IS USUALLY WHAT", true},
      {14, 22, "THAT MEANS.", true}}},
    {52, 12, 28, 14, 52, {{13, 30, "BAD FILE NAME ERROR", true}}},
    {53, 12, 8, 14, 72, {{13, 10, "A FILE IS NOT IN THE DIRECTORY.", true}}},
    {71, 12, 30, 14, 50, {{13, 32, "DISK NOT READY.", true}}},
    {72, 12, 16, 14, 64, {{13, 18, "BAD SECTOR OR DISK ERROR.  TRY ANOTHER DISK.", true}}},
    {57, 12, 25, 14, 55, {{13, 27, "DEVICE INPUT OUTPUT ERROR", true}}},
};

const MessagePanel* panelFor(int code) {
    for (const MessagePanel& panel : kPanels) {
        if (panel.code == code) return &panel;
    }
    return nullptr;
}

void usePanelColours(Context& ctx) {
    int fore = 0, back = 0;
    unpackColour(ctx.state.panelAttr, fore, back);
    setColours(ctx, fore, back);
}

void showPanel(Context& ctx, const MessagePanel& panel) {
    drawPanel(ctx, {panel.top, panel.left, panel.bottom, panel.right, "Error!!!!"});
    for (const PlacedText& line : panel.lines) moveAndWrite(ctx, line.row, line.column, line.text, line.lineEnd);
}

// The key comes first, so the message stays up until it is read; then the normal screen colours
// replace the panel's.
void finishWithMessage(Context& ctx) {
    waitKey(ctx);
    setColours(ctx, ctx.state.screenFore, ctx.state.screenBack);
}

[[noreturn]] void reportAndEnd(Context& ctx, const DosFailure& failure) {
    clearScreen(ctx);
    writeText(ctx, "ERROR ");
    writeText(ctx, " " + std::to_string(failure.code()) + " ");
    writeLine(ctx, " OCCURRED");
    writeLine(ctx, "I DIDN'T ANTICIPATE THIS ERROR.");
    writeLine(ctx, "FOR HELP CALL THE ZEPH HELP LINE, M. HALVERSON, AT 555-0147.");
    writeLine(ctx, "MAKE SURE YOU CAN TELL HIM EXACTLY HOW YOU CRASHED");
    writeLine(ctx, "THE PROGRAM AND WRITE DOWN THE ERROR NUMBER.");
    throw ProgramEnd{
        1,
        "error " + std::to_string(failure.code()) + " (" + describeDosError(failure.code()) + "): " + failure.what()};
}

}  // namespace

// The count rises even when the answer is false: the sixth call makes it 6 and returns false. It
// is errorHandler that sets it back to 0, when it shows a device error.
bool skipDeviceError(Context& ctx) {
    usePanelColours(ctx);
    return ++ctx.state.deviceErrorCount <= kSilentDeviceErrors;
}

void errorHandler(Context& ctx, const DosFailure& failure) {
    State& s = ctx.state;
    usePanelColours(ctx);
    const int code = failure.code();
    if (code == static_cast<int>(DosError::DeviceIO)) {
        // A device error from a step that cannot be skipped in place: the first five go unshown.
        if (s.deviceErrorCount < kSilentDeviceErrors) {
            ++s.deviceErrorCount;
            return;
        }
        // Starting from 0 again gives the next five device errors their silence; this one goes on
        // to its panel.
        s.deviceErrorCount = 0;
    }
    const MessagePanel* panel = panelFor(code);
    if (panel == nullptr) reportAndEnd(ctx, failure);
    showPanel(ctx, *panel);
    finishWithMessage(ctx);
}

void runWithErrorHandler(Context& ctx, const std::function<void(Context&)>& body) {
    ctx.disk.setDeviceErrorHook([&ctx] { return skipDeviceError(ctx); });
    // The hook holds a reference to ctx, so it is removed however this function is left, by return
    // or by exception.
    struct HookReset {
        DosDisk& disk;
        ~HookReset() { disk.setDeviceErrorHook({}); }
    } reset{ctx.disk};
    for (;;) {
        try {
            body(ctx);
            return;
        } catch (const DosFailure& failure) {
            // A failure thrown inside a catch block is not caught by its own try, so without this
            // inner one a disk failure during reporting would escape as a DosFailure. It ends the
            // program instead, naming both codes.
            try {
                errorHandler(ctx, failure);
            } catch (const DosFailure& inner) {
                throw ProgramEnd{1,
                                 "error " + std::to_string(inner.code()) + " while reporting error " +
                                     std::to_string(failure.code()) + ": " + inner.what()};
            }
        }
    }
}

}  // namespace zeph
