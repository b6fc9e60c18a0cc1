#pragma once

// A registry of live objects, interned by content but held weakly.
//
// Lookups go through the content functors (Hash, Equal). Each object's hash is
// taken once, when it enters; an object whose content changes later (a problem
// that readers keep filling) stays under that hash. Removal is by identity
// and costs O(1) on average, so releasing many objects stays linear overall.

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace dravo::model {

template <typename T, typename Hash, typename Equal>
class WeakRegistry {
 public:
  // The live registered object equal to `candidate`, or null.
  std::shared_ptr<T> find_equal(const T* candidate) const {
    auto [first, last] = by_hash_.equal_range(Hash()(candidate));
    for (auto it = first; it != last; ++it) {
      if (!Equal()(it->second, candidate)) continue;
      if (auto found = by_identity_.at(it->second).object.lock()) return found;
    }
    return nullptr;
  }

  void insert(const std::shared_ptr<T>& object) {
    std::size_t hash = Hash()(object.get());
    by_identity_.emplace(object.get(), Entry{object, hash});
    by_hash_.emplace(hash, object.get());
  }

  // Forgets `object` if it is registered; never looks at its content.
  void remove(const T* object) {
    auto entry = by_identity_.find(object);
    if (entry == by_identity_.end()) return;
    auto [first, last] = by_hash_.equal_range(entry->second.hash);
    for (auto it = first; it != last; ++it) {
      if (it->second == object) {
        by_hash_.erase(it);
        break;
      }
    }
    by_identity_.erase(entry);
  }

  std::size_t size() const { return by_identity_.size(); }

 private:
  struct Entry {
    std::weak_ptr<T> object;
    std::size_t hash;  // as computed on insertion
  };

  std::unordered_map<const T*, Entry> by_identity_;
  std::unordered_multimap<std::size_t, const T*> by_hash_;
};

}  // namespace dravo::model
