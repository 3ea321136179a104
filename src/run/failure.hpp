// What ends zeph-run's work at once: one line for the user and the exit status. It is thrown
// where the fault is found and said once, by main; what is to be cleaned up on the way is held
// by RAII or caught, cleaned and thrown on.
#pragma once
#include <stdexcept>
#include <string>

namespace zeph::run {

// A bad option or setting.
inline constexpr int kBadUsage = 2;

class Failure : public std::runtime_error {
public:
    // status 1: something a launch needs is missing, or DOSBox, a port or the CD-ROM failed.
    explicit Failure(const std::string& message, int status = 1) : std::runtime_error(message), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace zeph::run
