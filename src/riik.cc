#include "riik.h"

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

std::vector<Riik> riigid;
std::string nimed;
std::vector<std::uint32_t> jarjestus;

void clearRiigid() {
    riigid.clear();
    nimed.clear();
    jarjestus.clear();
}

void adviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    if (bytes < 2 * kHuge) return;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) / page * page;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);  // advice: failing is harmless
#else
    (void)data;
    (void)bytes;
#endif
}
