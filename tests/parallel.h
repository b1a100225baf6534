// Runs work(begin, end) over [0, total) in chunks, on every core.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

// Threads claim chunks from one shared counter until it reaches total, calling the same work
// object concurrently.
template <typename Work>
void onAllCores(std::uint64_t total, std::uint64_t chunk, Work work) {
    std::atomic<std::uint64_t> next{0};
    // hardware_concurrency may return 0, which would run nothing.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < cores; ++t)
        threads.emplace_back([&] {
            // Total 10 with chunk 4 gives [0, 4), [4, 8), [8, 10).
            for (std::uint64_t begin; (begin = next.fetch_add(chunk)) < total;)
                work(begin, std::min(total, begin + chunk));
        });
    // The threads hold references to these locals, so they must finish before return.
    for (std::thread& thread : threads) thread.join();
}
