/*
 * Keeps a state's sorted, shared array of conditions in force. Each block holds a reference count
 * and its length ahead of its items. Every insert or erase builds a fresh block and drops this
 * state's reference to the old one, so copies still sharing the old block never see the change.
 */
#include "planners/temporal/active_conditions.hpp"

#include <algorithm>
#include <functional>
#include <new>

namespace dravo::tp::ftp {

ActiveConditions::Block* ActiveConditions::make_block(std::size_t size) {
  void* memory = ::operator new(sizeof(Block) + size * sizeof(Event*));
  // The new block starts with one reference, which the caller holds.
  return new (memory) Block{1, static_cast<std::uint32_t>(size)};
}

void ActiveConditions::release(Block* block) noexcept {
  if (block == nullptr || --block->references != 0) return;
  block->~Block();
  ::operator delete(block);
}

ActiveConditions::const_iterator ActiveConditions::find(const Event* event) const {
  const_iterator found = std::lower_bound(begin(), end(), event, std::less<const Event*>());
  return found != end() && *found == event ? found : end();
}

void ActiveConditions::insert(Event* event) {
  const_iterator at = std::lower_bound(begin(), end(), event, std::less<const Event*>());
  // When the event is already in force, the block stays as it is, shared or not.
  if (at != end() && *at == event) return;
  Block* grown = make_block(size() + 1);
  Event** out = std::copy(begin(), at, grown->items());
  *out++ = event;
  std::copy(at, end(), out);
  release(std::exchange(block, grown));
}

void ActiveConditions::erase(const_iterator position) {
  // Erasing the only item leaves no block, which is how an empty set is held.
  if (size() == 1) {
    release(std::exchange(block, nullptr));
    return;
  }
  Block* shrunk = make_block(size() - 1);
  std::copy(position + 1, end(), std::copy(begin(), position, shrunk->items()));
  release(std::exchange(block, shrunk));
}

}  // namespace dravo::tp::ftp
