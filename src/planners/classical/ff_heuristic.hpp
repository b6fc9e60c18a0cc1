#pragma once

// The FF heuristic: the number of distinct actions of the relaxed plan that
// the additive evaluation's best supporters give, walked back from the
// cheapest goal disjunct (0 and dead ends are returned as the additive
// evaluation finds them). Its evaluations propagate in passes, which pick
// the supporters.

#include "planners/classical/additive_heuristic.hpp"

namespace dravo {

class HFF : public HAdd {
 public:
  using HAdd::HAdd;
  using HAdd::operator();
  ~HFF() override;

  double operator()(const SearchState& state) override;

 protected:
  bool needs_supporters() const override { return true; }
};

}  // namespace dravo
