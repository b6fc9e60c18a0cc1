#include "parsers/parse_arena.hpp"

#include <algorithm>

namespace dravo {

void ParseArena::clear() {
  // Last made first: a value may refer to values made before it.
  while (!values_.empty()) values_.pop_back();
  blocks_.clear();
}

void* ParseArena::allocate(std::size_t bytes) {
  blocks_.reserve(blocks_.size() + 1);
  blocks_.push_back(std::unique_ptr<char[]>(new char[bytes]));  // no need to zero it
  return blocks_.back().get();
}

void ParseArena::release(void* block) {
  auto owned = std::find_if(blocks_.begin(), blocks_.end(),
                            [block](const auto& candidate) { return candidate.get() == block; });
  if (owned != blocks_.end()) blocks_.erase(owned);
}

}  // namespace dravo
