// The real terminal: shows the Screen with minimal updates, turns the terminal's input into DOS
// key strings, and always gives the terminal back as it found it, with the last screen readable.
#pragma once
#include <memory>
#include <string>

#include "utility/device.hpp"

namespace zeph {

// Why the terminal named by TERM cannot show the program (unknown, or it cannot place the
// cursor, as TERM=dumb), or empty when it can. Looks at the description only: the terminal
// itself is not touched.
std::string unusableTerminal();

class TerminalDevice : public Device {
public:
    TerminalDevice();
    ~TerminalDevice() override;
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    std::string waitKey(const Screen& screen) override;
    std::string pollKey() override;
    void show(const Screen& screen) override;
    void tone(int frequency, double ticks) override;
    void pause(int ticks) override;
    bool hasColour() override;

    // Gives the terminal back and prints the last screen as plain text, as DOS leaves it behind:
    // its rows down to the last written one or to the cursor's, whichever is lower.
    void finish(const Screen& last);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zeph
