// A port that only notes when it was started: the steady clock's nanoseconds, written to the file
// ZEPH_BENCH_STAMP names. The bench reads it beside the moment it pressed the key.
#include <time.h>

#include <cstdio>
#include <cstdlib>

int main() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* stamp = std::getenv("ZEPH_BENCH_STAMP");
    if (stamp == nullptr) return 2;
    std::FILE* out = std::fopen(stamp, "w");
    if (out == nullptr) return 2;
    std::fprintf(out, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    return std::fclose(out) == 0 ? 0 : 2;
}
