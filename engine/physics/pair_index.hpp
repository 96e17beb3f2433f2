#pragma once
// Where each touching pair of colliders sits in the world's list of pairs: a hash table with
// open addressing, so that pairs beginning and ending in a busy pile allocate nothing (the
// table grows, rarely, when it gets half full, and never shrinks).

#include <cassert>
#include <cstdint>
#include <vector>

namespace engine::physics {

class Collider2D;

class PairIndex {
  public:
    struct Key {
        Collider2D* a;
        Collider2D* b;
        bool operator==(const Key&) const = default;
    };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    explicit PairIndex(std::size_t capacity = 1024) { Resize(capacity); }

    std::size_t Size() const { return size_; }

    // The value stored for `key`, or kNone.
    std::uint32_t Find(const Key& key) const {
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (s.value == kNone) return kNone;
            if (s.key == key) return s.value;
        }
    }

    // Sets the value of `key`, adding it when it is new.
    void Set(const Key& key, std::uint32_t value) {
        assert(value != kNone);
        if (2 * (size_ + 1) > slots_.size()) Resize(2 * slots_.size());
        for (std::size_t i = Home(key);; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.value == kNone) {
                s = {key, value};
                ++size_;
                return;
            }
            if (s.key == key) {
                s.value = value;
                return;
            }
        }
    }

    void Erase(const Key& key) {
        std::size_t i = Home(key);
        for (;; i = (i + 1) & mask_) {
            if (slots_[i].value == kNone) return;
            if (slots_[i].key == key) break;
        }
        // Close the gap: later entries of the same run move back where a lookup finds them.
        for (std::size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
            if (slots_[j].value == kNone) break;
            const std::size_t home = Home(slots_[j].key);
            // Entry j may fill the hole at i unless its home lies cyclically in (i, j].
            const bool stays = i <= j ? (home > i && home <= j) : (home > i || home <= j);
            if (stays) continue;
            slots_[i] = slots_[j];
            i = j;
        }
        slots_[i].value = kNone;
        --size_;
    }

  private:
    struct Slot {
        Key key{nullptr, nullptr};
        std::uint32_t value = kNone;
    };

    std::size_t Home(const Key& k) const {
        const auto a = reinterpret_cast<std::uintptr_t>(k.a);
        const auto b = reinterpret_cast<std::uintptr_t>(k.b);
        std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull + (a << 6));
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        return static_cast<std::size_t>(h) & mask_;
    }

    void Resize(std::size_t capacity) {
        assert(capacity >= 2 && (capacity & (capacity - 1)) == 0);
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(capacity, Slot{});
        mask_ = capacity - 1;
        size_ = 0;
        for (const Slot& s : old)
            if (s.value != kNone) Set(s.key, s.value);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace engine::physics
