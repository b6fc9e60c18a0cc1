#include "planners/temporal/memo_ledger.hpp"

#include <algorithm>

namespace dravo::tp {

namespace {

// Instructions, as callgrind counts them on competition problems (release
// build). A look-up costs about this much beyond what an evaluation reads
// anyway (the running stages): a fixed part (the probe, the ledger), a part
// per value read and one per word written, hashed, compared or kept. An
// evaluation costs about this much per atom it priced (seeding, settling
// through the disjuncts that read it, resetting) beside a fixed part:
// 180-225 on matchcellar-2011, zenotravel-time-simple and parking-2011.
constexpr std::uint64_t kLookUpBase = 200;
constexpr std::uint64_t kPerValueRead = 6;
constexpr std::uint64_t kPerKeyWord = 10;
constexpr std::uint64_t kEvaluationBase = 1000;
constexpr std::uint64_t kPerPricedAtom = 200;

}  // namespace

std::uint64_t MemoLedger::key_cost(std::size_t values_read, std::size_t key_words) {
  return kLookUpBase + kPerValueRead * values_read + kPerKeyWord * key_words;
}

std::uint64_t MemoLedger::evaluation_cost(std::size_t priced_atoms) {
  return kEvaluationBase + kPerPricedAtom * priced_atoms;
}

void MemoLedger::note_hit(std::size_t values_read, std::size_t key_words) {
  ++hits;
  note_look_up(values_read, key_words);
}

void MemoLedger::note_miss(std::size_t values_read, std::size_t key_words,
                           std::size_t priced_atoms) {
  priced_sum += priced_atoms;
  note_look_up(values_read, key_words);
}

void MemoLedger::note_closed_evaluation() {
  if (paused_left > 0) --paused_left;
}

void MemoLedger::note_look_up(std::size_t values_read, std::size_t key_words) {
  keys_cost += key_cost(values_read, key_words);
  if (++look_ups == window) judge();
}

void MemoLedger::judge() {
  const std::uint32_t misses = look_ups - hits;
  // A window of hits only ran no evaluation to weigh: it pays.
  const bool pays = misses == 0 || hits * evaluation_cost(priced_sum / misses) >= keys_cost;
  if (pays) {
    losing_windows = 0;
  } else {
    const std::uint32_t times =
        std::min(kFirstPause << std::min(losing_windows, 8u), kLongestPause);
    paused_left = std::uint64_t{window} * times;
    ++losing_windows;
  }
  look_ups = hits = 0;
  keys_cost = priced_sum = 0;
}

}  // namespace dravo::tp
