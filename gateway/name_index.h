// An index of a fixed list of names, built at compile time: an open-
// addressing hash table of the names' positions. A lookup hashes the name
// once and compares it with the one or two names found in its slots, so the
// cost no longer grows with the length of the list or the position of the
// name in it. The constant names and the command names are indexed this way.
#ifndef QDA7720_NAME_INDEX_H
#define QDA7720_NAME_INDEX_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace name_index {

// strcmp, usable at compile time.
constexpr int compare(const char *a, const char *b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return static_cast<int>(static_cast<unsigned char>(*a)) - static_cast<int>(static_cast<unsigned char>(*b));
}

// FNV-1a over the bytes of a NUL-terminated name.
constexpr uint32_t hash(const char *name) {
  uint32_t h = 2166136261u;
  for (; *name != '\0'; ++name) h = (h ^ static_cast<unsigned char>(*name)) * 16777619u;
  return h;
}

constexpr uint16_t kEmpty = 0xFFFF;

// Slots is a power of two, at least twice the number of names, so that
// probes stay short.
template <size_t N, size_t Slots>
struct Index {
  static_assert((Slots & (Slots - 1)) == 0 && Slots >= 2 * N && N < kEmpty, "bad index size");
  std::array<const char *, N> names{};
  std::array<uint16_t, Slots> slots{};
  bool duplicate = false;  // a name occurred twice

  // The position of name in names, or -1.
  int find(const char *name) const {
    for (uint32_t s = hash(name) & (Slots - 1);; s = (s + 1) & (Slots - 1)) {
      uint16_t position = slots[s];
      if (position == kEmpty) return -1;
      if (std::strcmp(names[position], name) == 0) return position;
    }
  }
};

template <size_t Slots, size_t N>
constexpr Index<N, Slots> build(const std::array<const char *, N> &names) {
  Index<N, Slots> index{};
  index.names = names;
  for (size_t s = 0; s < Slots; ++s) index.slots[s] = kEmpty;
  for (size_t i = 0; i < N; ++i) {
    uint32_t s = hash(names[i]) & (Slots - 1);
    while (index.slots[s] != kEmpty) {
      if (compare(names[index.slots[s]], names[i]) == 0) index.duplicate = true;
      s = (s + 1) & (Slots - 1);
    }
    index.slots[s] = static_cast<uint16_t>(i);
  }
  return index;
}

}  // namespace name_index

#endif
