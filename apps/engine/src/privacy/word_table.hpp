#pragma once
// A fixed set of words, each with a few flag bits, for the name lists. The words are the
// engine's compiled-in lists, which live as long as the program, so only their addresses are
// kept. Open addressing in one array: a lookup reads one slot (and the word's bytes only when the
// hash matches), where a node-based map would chase three pointers through a large table.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine::privacy {

class WordTable {
 public:
  // Adds `flags` to the word's flags. `word` must outlive the table. Words longer than
  // kMaxWord bytes are not kept: no list word comes near it.
  void add(std::string_view word, std::uint8_t flags) {
    if (word.size() > kMaxWord) return;
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& slot = slotFor(word, hashOf(word));
    if (slot.data == nullptr) {
      slot = Slot{word.data(), hashOf(word), static_cast<std::uint16_t>(word.size()), 0};
      ++used_;
    }
    slot.flags |= flags;
  }

  std::uint8_t find(std::string_view word) const {
    if (slots_.empty()) return 0;
    const std::uint32_t hash = hashOf(word);
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      const Slot& slot = slots_[i];
      if (slot.data == nullptr) return 0;
      if (slot.hash == hash && slot.size == word.size() &&
          std::string_view(slot.data, slot.size) == word)
        return slot.flags;
    }
  }

  // Calls visit(word, flags) for every word.
  template <typename F>
  void forEach(F&& visit) const {
    for (const Slot& slot : slots_)
      if (slot.data != nullptr) visit(std::string_view(slot.data, slot.size), slot.flags);
  }

 private:
  static constexpr std::size_t kMaxWord = 0xFFFF;

  // Sixteen bytes, so four slots share a cache line and none straddles two: the lists make a
  // table of a few megabytes, and a lookup's first read of it is most often a cache miss.
  struct Slot {
    const char* data = nullptr;
    std::uint32_t hash = 0;
    std::uint16_t size = 0;
    std::uint8_t flags = 0;
  };
  static_assert(sizeof(Slot) == 16);

  // FNV-1a: words are short, and the lists are fixed, so a simple hash spreads them well.
  static std::uint32_t hashOf(std::string_view word) {
    std::uint32_t h = 2166136261u;
    for (const char c : word) {
      h ^= static_cast<unsigned char>(c);
      h *= 16777619u;
    }
    return h;
  }

  Slot& slotFor(std::string_view word, std::uint32_t hash) {
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (slot.data == nullptr ||
          (slot.hash == hash && std::string_view(slot.data, slot.size) == word))
        return slot;
    }
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old)
      if (slot.data != nullptr) slotFor(std::string_view(slot.data, slot.size), slot.hash) = slot;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

}  // namespace engine::privacy
