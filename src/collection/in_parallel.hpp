// The builder's one way of using the machine's cores: numbered pieces of work taken in turn.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace zeph::collection {

// Runs work(i) for i in 0..count-1 on the given number of threads. The first exception a piece
// of work throws stops the others taking more, and is thrown again here once every thread has
// ended: a worker never ends the process.
template <typename Work>
void inParallel(std::size_t count, unsigned jobs, Work work) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto run = [&] {
        for (std::size_t i; !stopped && (i = next++) < count;) {
            try {
                work(i);
            } catch (...) {
                const std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
                stopped = true;
            }
        }
    };
    {
        // Joined on every way out, even when a thread cannot be started.
        std::vector<std::jthread> threads;
        for (unsigned j = 0; j < std::max(1u, jobs); ++j) threads.emplace_back(run);
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace zeph::collection
