/*
 * Picks which of two search loops expands next from expansion counts alone. expanded() spends a
 * boost turn or advances the lead cycle, and starts a boost when a value beats both loops' best.
 * ran_out() marks a loop finished and ends any boost; next() only reads that state.
 */
#include "planners/temporal/search_turns.hpp"

#include <algorithm>

namespace dravo::tp::ftp {

namespace {

// Heuristic values closer than this are one value.
constexpr double kTie = 1e-9;

}  // namespace

SearchTurns::SearchTurns(bool with_cautious, std::uint64_t lead_turns) : lead_turns(lead_turns) {
  out[index(Loop::cautious)] = !with_cautious;
}

SearchTurns::Loop SearchTurns::leader() const {
  return best[index(Loop::problems_own)] < best[index(Loop::cautious)] - kTie ? Loop::problems_own
                                                                              : Loop::cautious;
}

SearchTurns::Loop SearchTurns::next() const {
  for (Loop loop : {Loop::cautious, Loop::problems_own}) {
    if (out[index(other(loop))]) return loop;
  }
  if (boost_left > 0) return boosted;
  const Loop lead = leader();
  // With lead_turns 6, cycles 0 to 5 go to the leader and cycle 6 to the other, which is one turn
  // in seven.
  return cycle % (lead_turns + 1) == lead_turns ? other(lead) : lead;
}

void SearchTurns::expanded(Loop loop, double h) {
  if (boost_left > 0 && boosted == loop) {
    --boost_left;
  } else {
    ++cycle;
  }
  const double best_before = std::min(best[0], best[1]);
  best[index(loop)] = std::min(best[index(loop)], h);
  if (h < best_before - kTie) {
    boosted = loop;
    boost_left = kBoost;
  }
}

void SearchTurns::ran_out(Loop loop) {
  out[index(loop)] = true;
  boost_left = 0;
}

}  // namespace dravo::tp::ftp
