/*
 * Feeds the program keys from two queues: the script, which only waitKey takes from, and the keys
 * typed ahead, which tone fills and both waitKey and pollKey empty.
 */
#include "utility/scripted_device.hpp"

namespace zeph {

ScriptedDevice::ScriptedDevice(std::vector<std::string> keys, bool colour)
    : keys_(keys.begin(), keys.end()), colour_(colour) {}

void ScriptedDevice::queueKeys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) keys_.push_back(key);
}

std::string ScriptedDevice::waitKey(const Screen& screen) {
    show(screen);
    ++waits_;
    // Typed-ahead keys go before the script; the wait is already counted, even if it then ends in
    // OutOfKeys.
    if (!typedAhead_.empty()) return pollKey();
    if (keys_.empty()) throw OutOfKeys();
    std::string key = keys_.front();
    keys_.pop_front();
    return key;
}

std::string ScriptedDevice::pollKey() {
    if (typedAhead_.empty()) return {};
    std::string key = typedAhead_.front();
    typedAhead_.pop_front();
    return key;
}

void ScriptedDevice::show(const Screen&) {}

void ScriptedDevice::tone(int frequency, double ticks) {
    tones_.emplace_back(frequency, ticks);
    for (const std::string& key : duringTone_) typedAhead_.push_back(key);
    duringTone_.clear();
}

}  // namespace zeph
