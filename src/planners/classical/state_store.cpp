/*
 * Keeps search states packed into words by a PackedLayout, in chunks with a fixed number of rows
 * addressed by id, with an Info record per state. Duplicates are found through an open-addressing
 * table of 64-bit entries. A state is built in `scratch` (pack_from or pack_empty, then change per
 * slot), looked up with find(), and stored with add(), which reuses the hash that find() left in
 * scratch_hash, so find must come first. When a slot needs wider codes, relayout() rewrites every
 * stored row and rebuilds the table.
 */
#include "planners/classical/state_store.hpp"

#include <algorithm>

#include "core/errors.hpp"

namespace dravo::didoror {

// The table size stays a power of two, as the masks need. Landmark set 0 is the empty set.
StateStore::StateStore(std::size_t slots)
    : layout(slots), scratch(layout.words(), 0), table(64, 0), landmark_sets(1) {}

void StateStore::expect(std::size_t slot, Node* value) {
  // Registers values ahead of lay_out so that slot widths are known before any state is packed.
  if (!layout.find(slot, value)) layout.add(slot, value);
}

void StateStore::lay_out() {
  layout.fit_all();
  scratch.assign(layout.words(), 0);
}

void StateStore::pack_from(Id from) {
  const Word* source = words(from);
  std::copy(source, source + layout.words(), scratch.begin());
}

void StateStore::pack_empty() {
  std::fill(scratch.begin(), scratch.end(), Word{0});
}

void StateStore::change(std::size_t slot, Node* value) {
  auto code = layout.find(slot, value);
  if (!code) {
    code = layout.add(slot, value);
    // A code that no longer fits widens the slot, and every stored row moves before scratch is
    // written.
    if (!layout.fits(slot)) relayout(slot);
  }
  layout.set(scratch.data(), slot, *code);
}

std::uint64_t StateStore::hash(const Word* packed) const {
  // Mixes each word in turn, then finishes so that the high 32 bits, compared in find(), depend on
  // every word.
  std::uint64_t h = 0x9e3779b97f4a7c15ULL;
  for (std::size_t i = 0; i < layout.words(); ++i) {
    h = (h ^ packed[i]) * 0xff51afd7ed558ccdULL;
    h ^= h >> 32;
  }
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

bool StateStore::same(const Word* a, const Word* b) const {
  return std::equal(a, a + layout.words(), b);
}

StateStore::Id StateStore::find() {
  scratch_hash = hash(scratch.data());
  const std::uint64_t high = scratch_hash >> 32;
  const std::size_t mask = table.size() - 1;
  for (std::size_t i = home(entry(scratch_hash, 0), mask);; i = (i + 1) & mask) {
    const std::uint64_t e = table[i];
    // A zero entry marks an empty place, so a probe that reaches one has no match.
    if (e == 0) return kNone;
    // The entry's high half must equal the hash's high half before the words are compared.
    if ((e >> 32) == high && same(words(id_of(e)), scratch.data())) return id_of(e);
  }
}

StateStore::Id StateStore::add(const Info& info) {
  // Ids must stay below kNone, which find() uses for "absent".
  if (count == kNone) throw InternalError("Too many states for the search to store");
  const Id id = static_cast<Id>(count);
  // A chunk is allocated uninitialised when count reaches a chunk boundary. Only rows below count
  // are ever read.
  if ((count >> kChunkBits) == chunks.size()) {
    Chunk& c = chunks.emplace_back();
    c.infos = std::make_unique_for_overwrite<Info[]>(kChunkMask + 1);
    c.words = std::make_unique_for_overwrite<Word[]>((kChunkMask + 1) * layout.words());
  }
  ++count;
  chunks[id >> kChunkBits].infos[id & kChunkMask] = info;
  std::copy(scratch.begin(), scratch.end(), words(id));
  // Keeps the load at or below 0.7. With 64 places, the entry that would be the 45th (450 > 448)
  // doubles the table first.
  if (10 * (entries + 1) > 7 * table.size()) grow_table();
  place(entry(scratch_hash, id));
  return id;
}

void StateStore::place(std::uint64_t e) {
  const std::size_t mask = table.size() - 1;
  std::size_t i = home(e, mask);
  while (table[i] != 0) i = (i + 1) & mask;
  table[i] = e;
  ++entries;
}

void StateStore::grow_table() {
  std::vector<std::uint64_t> old(2 * table.size(), 0);
  old.swap(table);
  entries = 0;
  for (std::uint64_t e : old) {
    // Entries move as they are, since an entry already gives its home.
    if (e != 0) place(e);
  }
}

void StateStore::forget(Id id) {
  const std::uint64_t wanted = entry(hash(words(id)), id);
  const std::size_t mask = table.size() - 1;
  std::size_t hole = home(wanted, mask);
  while (table[hole] != wanted) {
    if (table[hole] == 0) return;
    hole = (hole + 1) & mask;
  }
  // Moves back each later entry of the run whose home is not between the
  // hole and itself, so every entry stays reachable from its home.
  for (std::size_t j = (hole + 1) & mask; table[j] != 0; j = (j + 1) & mask) {
    const std::size_t k = home(table[j], mask);
    // An entry stays when its home k lies cyclically in (hole, j]. With mask 7, hole 6 and j 1, a
    // home of 7 stays, while a home of 5 moves into 6.
    const bool stays = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
    if (stays) continue;
    table[hole] = table[j];
    hole = j;
  }
  table[hole] = 0;
  --entries;
}

void StateStore::relayout(std::size_t slot) {
  const PackedLayout::Places before = layout.places();
  const std::size_t old_words = layout.words();
  layout.widen(slot);
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    auto moved = std::make_unique_for_overwrite<Word[]>((kChunkMask + 1) * layout.words());
    // The last chunk holds only count minus its first id rows.
    const std::size_t held = std::min(kChunkMask + 1, count - (c << kChunkBits));
    for (std::size_t r = 0; r < held; ++r) {
      layout.move_codes(before, &chunks[c].words[r * old_words], &moved[r * layout.words()]);
    }
    chunks[c].words = std::move(moved);
  }
  std::vector<Word> packed(layout.words());
  layout.move_codes(before, scratch.data(), packed.data());
  scratch.swap(packed);
  // Hashes follow the words.
  std::vector<std::uint64_t> old(table.size(), 0);
  old.swap(table);
  entries = 0;
  for (std::uint64_t e : old) {
    if (e != 0) place(entry(hash(words(id_of(e))), id_of(e)));
  }
}

void StateStore::unpack(Id id, SearchState& state) const {
  const Word* packed = words(id);
  const auto& places = layout.places();
  if (!places.empty()) {
    Node** slots = state.own_slots();
    for (std::size_t slot = 0; slot < places.size(); ++slot) {
      slots[slot] = layout.value(slot, PackedLayout::get(packed, places[slot]));
    }
  }
  unpack_bookkeeping(id, state);
}

// The state must already hold the values of `from`. Only the slots whose bits differ are
// rewritten, and own_slots is called only if one does.
void StateStore::unpack_over(Id from, Id id, SearchState& state) const {
  const Word* before = words(from);
  const Word* packed = words(id);
  const auto& places = layout.places();
  Node** slots = nullptr;
  for (std::size_t w = 0; w < layout.words(); ++w) {
    for (Word differ = before[w] ^ packed[w]; differ != 0;) {
      const auto bit = static_cast<std::uint32_t>(__builtin_ctzll(differ));
      const std::size_t slot = layout.slot_at(w, bit);
      const PackedLayout::Place& place = places[slot];
      if (slots == nullptr) slots = state.own_slots();
      slots[slot] = layout.value(slot, PackedLayout::get(packed, place));
      // The slot's other bits need no second look.
      differ &= ~(place.mask << place.shift) & ~(Word{1} << bit);
    }
  }
  unpack_bookkeeping(id, state);
}

void StateStore::unpack_bookkeeping(Id id, SearchState& state) const {
  const Info& i = info(id);
  state.set_g(i.g);
  state.set_achieved_goals(i.goals);
  state.set_achieved_landmarks(landmark_sets[i.landmarks]);
}

std::uint32_t StateStore::landmark_set(std::uint32_t from, const std::set<std::size_t>& set) {
  // A state's set holds that of the state it comes from.
  if (set.size() == landmark_sets[from].size()) return from;
  if (set.empty()) return 0;
  // Equal sets share one number through landmark_numbers.
  auto [at, added] =
      landmark_numbers.emplace(set, static_cast<std::uint32_t>(landmark_sets.size()));
  if (added) landmark_sets.push_back(set);
  return at->second;
}

std::size_t StateStore::bytes() const {
  // Counts the rows in use, not the allocated chunk capacity, plus the table.
  return count * (sizeof(Info) + layout.words() * sizeof(Word)) +
         table.size() * sizeof(std::uint64_t);
}

}  // namespace dravo::didoror
