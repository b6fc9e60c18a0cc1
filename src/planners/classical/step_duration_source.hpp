#pragma once

// Where the best-first planners take the duration of a step of a ground
// action from. The first assignment or equality of the duration decides: a
// value that folds to a number is the duration of every step. Otherwise the
// action's first duration assignment is evaluated in the state each step
// starts from. An equality with anything but a number (a duration given by
// a function, as PDDL writes every duration) gives these planners no
// duration, and nor does an action without either statement: such actions
// are refused before the search.

#include <memory>
#include <optional>
#include <vector>

#include "compilers/transformer_chain.hpp"
#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo {

class Environment;

namespace model {
class ActionImpl;
class ExpressionFactory;
class ProblemInstanceImpl;
}  // namespace model

namespace didoror {

inline constexpr const char* kNoDuration = "Actions duration not specified!";

struct DurationSource {
  std::optional<rational> fixed;
  Node* assigned = nullptr;  // evaluated in the state the step starts from
  Node* equated = nullptr;   // the value of an equality that is no number

  bool usable() const { return fixed.has_value() || assigned != nullptr; }
};

// The value of a number constant; nothing for any other node.
std::optional<rational> number_of(model::ExpressionFactory& f, Node* value);

DurationSource find_duration_source(Environment& env, const model::ActionImpl& action);

// InternalError kNoDuration for the first action of `compiled`, the problem
// `transformers` compiled, without a usable duration. A second line names
// the action as the caller's problem does and says why it is refused.
void refuse_actions_without_duration(Environment& env, const model::ProblemInstanceImpl& compiled,
                                     const std::vector<model::TransformerPtr>& transformers);

}  // namespace didoror
}  // namespace dravo
