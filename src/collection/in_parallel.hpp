// The builder's one way of using the machine's cores: numbered pieces of work taken in turn.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace zeph::collection {

// Runs work(i) for i in 0..count-1 on the given number of threads.
template <typename Work>
void inParallel(std::size_t count, unsigned jobs, Work work) {
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned j = 0; j < std::max(1u, jobs); ++j) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < count;) work(i);
        });
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace zeph::collection
