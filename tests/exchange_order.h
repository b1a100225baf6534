// The exchange ordering exactly as it is defined, quadratic, as the
// reference for bubbleSort: returns the original positions in their new order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

inline std::vector<std::size_t> exchangeOrder(std::vector<float> erinevus) {
    std::vector<std::size_t> who(erinevus.size());
    for (std::size_t i = 0; i < who.size(); ++i) who[i] = i;
    for (std::int32_t i = 0; static_cast<std::size_t>(i) < erinevus.size(); ++i)
        for (std::int32_t j = 0; j < i; ++j)
            if (erinevus[i] < erinevus[j]) {
                std::swap(erinevus[i], erinevus[j]);
                std::swap(who[i], who[j]);
            }
    return who;
}
