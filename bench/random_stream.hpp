// A reproducible stream of numbers for the benches' made-up data (xorshift): the same seed gives
// the same collection or catalogue on every run and machine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace bench {

struct Random {
    std::uint64_t state;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    std::size_t between(std::size_t low, std::size_t high) { return low + next() % (high - low + 1); }
};

}  // namespace bench
