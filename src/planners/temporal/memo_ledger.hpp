#pragma once

// Whether the additive value memo (value_memo.hpp) pays where a search is.
//
// A look-up costs its key: the values read, the words hashed, compared and
// kept. A hit saves an evaluation: the atoms it would have priced, each
// settled through the disjuncts that read it. On some searches a hit saves
// a thousand times what a key costs and one look-up in a hundred hits; on
// others a whole window of look-ups finds a few cheap evaluations. Hit rates
// alone do not tell them apart, so the ledger weighs both sides.
//
// Both are counted in deterministic units (words of keys, atoms priced), so
// a run's instructions stay reproducible, each weighted by about what it
// costs in instructions. Over a window of look-ups the ledger sums what the
// keys cost and what the hits saved, an evaluation's work taken as the mean
// of the evaluations the window ran. A window whose hits saved less than its
// keys cost closes the memo for the next evaluations, a longer pause after
// each losing window in a row; then a window tries it again, as the states a
// search meets again come and go. The memo keeps its values meanwhile.

#include <cstddef>
#include <cstdint>

namespace dravo::tp {

class MemoLedger {
 public:
  static constexpr std::uint32_t kWindow = 4096;
  // A losing window closes the memo for kWindow times this, doubled after
  // each further losing window in a row, up to kLongestPause times.
  static constexpr std::uint32_t kFirstPause = 4;
  static constexpr std::uint32_t kLongestPause = 16;

  // `window`: the look-ups judged together (tests take small ones).
  explicit MemoLedger(std::uint32_t window = kWindow) : window(window) {}

  // Whether the next evaluation looks its value up in the memo.
  bool open() const { return paused_left == 0; }
  // A look-up with a key of `key_words` words (of `values_read` values
  // read) that found the value.
  void note_hit(std::size_t values_read, std::size_t key_words);
  // A look-up that found nothing, then the evaluation, which priced
  // `priced_atoms` atoms.
  void note_miss(std::size_t values_read, std::size_t key_words, std::size_t priced_atoms);
  // An evaluation while the memo is closed.
  void note_closed_evaluation();

  // Estimated instructions (tests and benchmarks read them).
  static std::uint64_t key_cost(std::size_t values_read, std::size_t key_words);
  static std::uint64_t evaluation_cost(std::size_t priced_atoms);

 private:
  void note_look_up(std::size_t values_read, std::size_t key_words);
  // At a window's end: the memo stays open or closes for a pause.
  void judge();

  const std::uint32_t window;
  std::uint32_t look_ups = 0;
  std::uint32_t hits = 0;
  std::uint64_t keys_cost = 0;
  std::uint64_t priced_sum = 0;
  std::uint32_t losing_windows = 0;  // in a row
  std::uint64_t paused_left = 0;     // evaluations
};

}  // namespace dravo::tp
