#pragma once

// The states of one best-first search, each stored once.
//
// A record holds a state's values packed into a few words (packed_layout.hpp)
// and what the search keeps beside them: g, the heuristic's value h, the
// record it was generated from, the number of the action that generated it,
// its goal count and its set of achieved landmarks (a set is kept once and
// shared by number: along a path it rarely changes). Records are numbered 0,
// 1, 2, ... in order of storing, live in chunks that never move and are never
// given back before the search ends, so a number stays valid as a link to a
// parent.
//
// A new state is first built in the scratch: pack_from() copies the values of
// the record it comes from, change() writes the slots its action changed.
// find() looks the scratch up among the records by value and add() stores it.
// The records by value are an open-addressing table (linear probing) of record
// numbers, each beside the high half of its hash, so most probes never read a
// record. forget() takes a record out of that table; the record itself stays.
//
// unpack() turns a record back into a SearchState: the full form that the goal
// test, successor generation and the heuristics read.
//
// A value that a slot's bits cannot number widens the slot: every record and
// the scratch are moved to the new layout and the table is rebuilt. The
// search tells the values it expects beforehand (expect(), lay_out()), so
// that happens seldom, if ever.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "planners/classical/best_first_state.hpp"
#include "planners/classical/packed_layout.hpp"

namespace dravo::didoror {

class StateStore {
 public:
  using Id = std::uint32_t;
  using Word = PackedLayout::Word;
  static constexpr Id kNone = ~Id{0};

  // Plain, so that a new chunk of records is not written before it is used.
  struct Info {
    double g;
    // The heuristic's value, which the progress lines show; the open heap
    // holds the state's f, (1 - w) g + w h, which at weight 0 keeps no h.
    double h;
    Id parent;             // kNone for the initial state
    std::uint32_t action;  // meaningless without a parent
    std::uint32_t goals;
    std::uint32_t landmarks;  // see landmark_set()
  };

  explicit StateStore(std::size_t slots);

  // A value the slot will hold; lay_out() then sizes the slots for all the
  // values given so. Both before anything is packed.
  void expect(std::size_t slot, Node* value);
  void lay_out();

  // The scratch becomes the values of record `from`.
  void pack_from(Id from);
  // Clears the scratch to the first code of every slot (before a change() of
  // every slot).
  void pack_empty();
  // The scratch's slot gets `value`.
  void change(std::size_t slot, Node* value);
  // The code of a value expect() gave the slot, which stays its code: a
  // caller that writes the same values often changes the scratch by code.
  PackedLayout::Code code(std::size_t slot, Node* value) const { return *layout.find(slot, value); }
  void change_code(std::size_t slot, PackedLayout::Code code) {
    layout.set(scratch.data(), slot, code);
  }

  // The record with the scratch's values, or kNone.
  Id find();
  // Stores the scratch, which find() has just not found.
  Id add(const Info& info);
  // Takes a record out of the duplicate test; its number stays valid.
  void forget(Id id);

  std::size_t size() const { return count; }
  const Info& info(Id id) const { return chunks[id >> kChunkBits].infos[id & kChunkMask]; }
  // Values, g, goal count and landmarks of the record, into a state of as
  // many slots.
  void unpack(Id id, SearchState& state) const;
  // As unpack(), into a state that holds the values of record `from`: only
  // the slots whose codes differ are written (a greedy search mostly expands
  // a state close to the one before).
  void unpack_over(Id from, Id id, SearchState& state) const;

  // The number of `set`, the landmarks of a state generated from one whose
  // set has number `from` (0 is the empty set).
  std::uint32_t landmark_set(std::uint32_t from, const std::set<std::size_t>& set);

  // Memory of the records and of the table.
  std::size_t bytes() const;

 private:
  static constexpr std::size_t kChunkBits = 12;
  static constexpr std::size_t kChunkMask = (std::size_t{1} << kChunkBits) - 1;
  struct Chunk {
    std::unique_ptr<Info[]> infos;
    std::unique_ptr<Word[]> words;
  };

  const Word* words(Id id) const {
    return &chunks[id >> kChunkBits].words[(id & kChunkMask) * layout.words()];
  }
  Word* words(Id id) { return &chunks[id >> kChunkBits].words[(id & kChunkMask) * layout.words()]; }
  std::uint64_t hash(const Word* packed) const;
  bool same(const Word* a, const Word* b) const;
  // The table's entry for a record with hash h: its high half and id + 1.
  static std::uint64_t entry(std::uint64_t h, Id id) {
    return (h >> 32) << 32 | (id + std::uint64_t{1});
  }
  static Id id_of(std::uint64_t e) { return static_cast<Id>((e & 0xffffffffu) - 1); }
  static std::size_t home(std::uint64_t e, std::size_t mask) { return (e >> 32) & mask; }
  void place(std::uint64_t e);
  void grow_table();
  void relayout(std::size_t slot);
  // What unpack() gives beside the values.
  void unpack_bookkeeping(Id id, SearchState& state) const;

  PackedLayout layout;
  std::vector<Chunk> chunks;
  std::size_t count = 0;
  std::vector<Word> scratch;
  std::uint64_t scratch_hash = 0;
  std::vector<std::uint64_t> table;  // 0: empty
  std::size_t entries = 0;
  std::vector<std::set<std::size_t>> landmark_sets;
  std::map<std::set<std::size_t>, std::uint32_t> landmark_numbers;
};

}  // namespace dravo::didoror
