#pragma once

// ZeroedTable<T>: a table of trivially copyable values indexed from 0, every
// entry all-zero bytes until written, that grows to any index asked for.
//
// Tables by node id (a node's kinds, say) grow with the node store to
// hundreds of thousands of entries. A vector clears each new entry and copies
// the old ones at every growth; here the entries lie in memory mapped from
// the system, which comes zeroed, and grows in place or is moved by the
// system's page tables (mremap), so neither clearing nor copying is done.

#include <cstddef>
#include <new>
#include <type_traits>

#include <sys/mman.h>

namespace dravo {

template <typename T>
class ZeroedTable {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  ZeroedTable() = default;
  ZeroedTable(const ZeroedTable&) = delete;
  ZeroedTable& operator=(const ZeroedTable&) = delete;
  ~ZeroedTable() {
    if (data_ != nullptr) ::munmap(data_, bytes_);
  }

  std::size_t size() const { return bytes_ / sizeof(T); }
  // Entry `i`, which must be below size().
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& operator[](std::size_t i) { return data_[i]; }
  T* data() { return data_; }

  // Makes size() more than `i`: at least twice what it was.
  void grow_to_hold(std::size_t i) {
    std::size_t bytes = bytes_ == 0 ? kFirstBytes : bytes_;
    while (bytes / sizeof(T) <= i) bytes *= 2;
    void* memory = data_ == nullptr ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                                             MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                    : ::mremap(data_, bytes_, bytes, MREMAP_MAYMOVE);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    data_ = static_cast<T*>(memory);
    bytes_ = bytes;
  }

 private:
  static constexpr std::size_t kFirstBytes = std::size_t{1} << 16;

  T* data_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace dravo
