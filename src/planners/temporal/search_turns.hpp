#pragma once

// Which of the forward search's two loops expands next (ftp_search_loop.cpp):
// the loop by the cautious rules or the loop by the problem's own rules.
//
// The turns follow progress, counted in expansions only, so a search is the
// same on every run. A loop that expands a state of a lower heuristic value
// than any either loop expanded before gets the next kBoost turns in a row.
// Otherwise the loop with the lower best value leads (the cautious one on a
// tie): it takes kLeadTurns expansions, then the other one takes one. Where
// the cautious rules plan, their loop reaches every new value first and
// leads; where only the problem's own rules plan, the two reach the same
// values until the cautious loop is stuck, and the other one, which expands
// first what only its rules allow (open_lists.hpp), finds the way off the
// plateau in its share of it.
//
// Under weak equality with simultaneity the leader's share is longer
// (kLongLeadTurns): there the cautious loop skips a state equal to one either
// loop expanded without reading the count of pending instances
// (ftp_search_loop.cpp), and where it plans, the other loop's share is all
// the search costs beyond the cautious search's own.
//
// Once a loop runs out the other goes on alone; once the loop by the
// problem's own rules runs out the search is over, as every plan the
// cautious rules allow the problem's own allow too.

#include <cstdint>
#include <limits>

namespace dravo::tp::ftp {

class SearchTurns {
 public:
  enum class Loop { cautious = 0, problems_own = 1 };

  // `with_cautious`: the cautious loop runs too; otherwise the loop by the
  // problem's own rules has every turn. `lead_turns`: the leader's
  // expansions per expansion of the other loop.
  explicit SearchTurns(bool with_cautious, std::uint64_t lead_turns = kLeadTurns);

  // The loop that expands next; one that has not run out.
  Loop next() const;
  // `loop` expanded a state whose heuristic value is `h`.
  void expanded(Loop loop, double h);
  // `loop` has nothing left to expand.
  void ran_out(Loop loop);
  // No goal can come any more: the loop by the problem's own rules ran out.
  bool over() const { return out[index(Loop::problems_own)]; }

  // A new best value's run of turns.
  static constexpr std::uint64_t kBoost = 64;
  // The leader's expansions per expansion of the other loop.
  static constexpr std::uint64_t kLeadTurns = 6;
  static constexpr std::uint64_t kLongLeadTurns = 32;

 private:
  static int index(Loop loop) { return static_cast<int>(loop); }
  static Loop other(Loop loop) {
    return loop == Loop::cautious ? Loop::problems_own : Loop::cautious;
  }
  Loop leader() const;

  static constexpr double kNone = std::numeric_limits<double>::infinity();
  std::uint64_t lead_turns;
  bool out[2] = {false, false};
  double best[2] = {kNone, kNone};
  Loop boosted = Loop::cautious;
  std::uint64_t boost_left = 0;
  std::uint64_t cycle = 0;  // expansions outside a boost
};

}  // namespace dravo::tp::ftp
