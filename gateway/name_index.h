// A table of names sorted at compile time, for lookup by binary search: the
// constant names and the command names are indexed this way, so that a name
// costs about log2(n) comparisons instead of a walk over every row.
#ifndef QDA7720_NAME_INDEX_H
#define QDA7720_NAME_INDEX_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace name_index {

// strcmp, usable at compile time.
constexpr int compare(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(static_cast<unsigned char>(*a)) -
           static_cast<int>(static_cast<unsigned char>(*b));
}

// The positions of names[0..N-1] in ascending byte order of the names.
template <size_t N>
constexpr std::array<uint16_t, N> sortedOrder(const std::array<const char *, N> &names) {
    std::array<uint16_t, N> order{};
    for (size_t i = 0; i < N; ++i) order[i] = static_cast<uint16_t>(i);
    for (size_t i = 1; i < N; ++i) {
        uint16_t moving = order[i];
        size_t j = i;
        for (; j > 0 && compare(names[order[j - 1]], names[moving]) > 0; --j) order[j] = order[j - 1];
        order[j] = moving;
    }
    return order;
}

// True when no name occurs twice.
template <size_t N>
constexpr bool allDistinct(const std::array<const char *, N> &names,
                           const std::array<uint16_t, N> &order) {
    for (size_t i = 1; i < N; ++i)
        if (compare(names[order[i - 1]], names[order[i]]) == 0) return false;
    return true;
}

// The position of name in names, or -1.
template <size_t N>
int find(const std::array<const char *, N> &names, const std::array<uint16_t, N> &order,
         const char *name) {
    size_t low = 0, high = N;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        int c = compare(names[order[middle]], name);
        if (c == 0) return order[middle];
        if (c < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

}  // namespace name_index

#endif
