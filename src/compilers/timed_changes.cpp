#include "compilers/timed_changes.hpp"

#include <algorithm>
#include <functional>

#include "expressions/expression_factory.hpp"

namespace dravo {

void TimedChanges::add(const Instant& at, Node* target, Node* value) {
  at_instant_[at].emplace_back(target, value);
}

bool TimedChanges::clash(model::ExpressionFactory& f, TwoChanges changes) {
  auto agree = [&](Node* a, Node* b) {
    return changes == TwoChanges::agree_when_alike && f.is_boolean_constant(a) &&
           f.is_boolean_constant(b) && f.get_boolean_constant(a) == f.get_boolean_constant(b);
  };
  // Two assignments agree only where both give one truth value, so those to
  // one target disagree somewhere exactly when two neighbours do.
  for (auto& [instant, given] : at_instant_) {
    std::sort(given.begin(), given.end(),
              [](const auto& a, const auto& b) { return std::less<Node*>()(a.first, b.first); });
    for (std::size_t i = 1; i < given.size(); ++i) {
      if (given[i - 1].first == given[i].first && !agree(given[i - 1].second, given[i].second))
        return true;
    }
  }
  return false;
}

}  // namespace dravo
