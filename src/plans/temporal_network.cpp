// The networks the library builds, compiled once here.

#include "plans/temporal_network.hpp"

#include <algorithm>
#include <cstddef>
#include <new>

namespace dravo {

void* TNNodePool::allocate(std::size_t bytes) {
  if (block_size == 0) {
    // Blocks keep the alignment of new[]: their stride is a multiple of it.
    const std::size_t align = alignof(std::max_align_t);
    block_size = bytes;
    stride = (std::max(bytes, sizeof(FreeBlock)) + align - 1) / align * align;
  }
  if (bytes != block_size) return ::operator new(bytes);
  if (free_blocks != nullptr) {
    FreeBlock* block = free_blocks;
    free_blocks = block->next;
    return block;
  }
  if (fresh == fresh_end) {
    // Memory is touched only as blocks are handed out.
    chunks.emplace_back(new std::byte[stride * kBlocksPerChunk]);
    fresh = chunks.back().get();
    fresh_end = fresh + stride * kBlocksPerChunk;
  }
  void* block = fresh;
  fresh += stride;
  return block;
}

void TNNodePool::deallocate(void* block, std::size_t bytes) noexcept {
  if (bytes != block_size) {
    ::operator delete(block);
    return;
  }
  auto* free = static_cast<FreeBlock*>(block);
  free->next = free_blocks;
  free_blocks = free;
}

template struct TNNeighbors<double>;
template struct TNNeighbors<rational>;
template class TNInterpreter<StepTimePoint>;
template class TNInterpreter<EventTimePoint>;
template class TemporalNetwork<StepTimePoint, rational>;
template class TemporalNetwork<EventTimePoint, double>;
template class TemporalNetwork<EventTimePoint, rational>;

}  // namespace dravo
