// A device that replays key strings, for tests. When the program waits for a key and none is
// left, it throws OutOfKeys, so a test stops at a known screen and looks at it.
#pragma once
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "utility/device.hpp"

namespace zeph {

class ScriptedDevice : public Device {
public:
    struct OutOfKeys : std::runtime_error {
        OutOfKeys() : std::runtime_error("the script has no key left") {}
    };

    explicit ScriptedDevice(std::vector<std::string> keys = {}, bool colour = true);

    void queue(const std::string& key) { keys_.push_back(key); }
    void queueKeys(const std::vector<std::string>& keys);
    // Keys the user types while the next tone sounds: pollKey hands them out.
    void typeDuringNextTone(std::vector<std::string> keys) { duringTone_ = std::move(keys); }

    std::string waitKey(const Screen& screen) override;
    std::string pollKey() override;
    void show(const Screen& screen) override;
    void tone(int frequency, double ticks) override;
    void pause(int ticks) override { pausedTicks_ += ticks; }
    bool hasColour() override { return colour_; }

    const std::vector<std::pair<int, double>>& tones() const { return tones_; }
    std::size_t keysLeft() const { return keys_.size() + typedAhead_.size(); }
    std::size_t waits() const { return waits_; }
    int pausedTicks() const { return pausedTicks_; }

private:
    std::deque<std::string> keys_;
    std::deque<std::string> typedAhead_;
    std::vector<std::string> duringTone_;
    std::vector<std::pair<int, double>> tones_;
    bool colour_;
    std::size_t waits_ = 0;
    int pausedTicks_ = 0;
};

}  // namespace zeph
