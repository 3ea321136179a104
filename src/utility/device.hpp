// The keyboard, the tone and the display, as the program needs them. The terminal device realises
// them on a real terminal; the scripted device replays key strings for tests.
#pragma once
#include <string>

#include "utility/screen.hpp"

namespace zeph {

class Device {
public:
    virtual ~Device() = default;
    // Shows the screen (only what changed), then blocks until a key string is available.
    virtual std::string waitKey(const Screen& screen) = 0;
    // The key string of one key already waiting, or empty; never waits.
    virtual std::string pollKey() = 0;
    // Brings the display up to date without waiting for anything.
    virtual void show(const Screen& screen) = 0;
    // A tone of the given frequency for ticks clock ticks (18.2 a second).
    virtual void tone(int frequency, double ticks) = 0;
    // Holds the display still for a number of clock ticks.
    virtual void pause(int ticks) = 0;
    virtual bool hasColour() = 0;
};

}  // namespace zeph
