// Content hash and equality with which the model factory interns problems.

#include <algorithm>
#include <functional>

#include "expressions/node.hpp"
#include "model/problem_instance.hpp"

namespace dravo::model {

namespace {

template <typename Map>
void combine_names(std::uint64_t& hash, const Map& map) {
  for (const auto& entry : map) hash = hash_combine(hash, std::hash<std::string>()(entry.first));
}

}  // namespace

std::size_t ProblemInstanceHash::operator()(const ProblemInstanceImpl* problem) const {
  std::uint64_t hash = 0;
  combine_names(hash, problem->instances_by_name);
  combine_names(hash, problem->user_types);
  combine_names(hash, problem->fluents);
  combine_names(hash, problem->constants);
  combine_names(hash, problem->actions);
  return hash_combine(hash, problem->expressions.hash());
}

// Declarations are compared by identity, not by name: a compiler that rebuilds
// actions under the same names, or a caller with other declarations of the
// same names, must get a new problem rather than an older live one.
bool ProblemInstanceEquality::operator()(const ProblemInstanceImpl* a,
                                         const ProblemInstanceImpl* b) const {
  return a->instances_by_name == b->instances_by_name && a->user_types == b->user_types &&
         a->fluents == b->fluents && a->constants == b->constants && a->actions == b->actions &&
         a->set_types == b->set_types && a->expressions == b->expressions &&
         a->labels == b->labels && a->labels_ordering == b->labels_ordering &&
         a->metrics == b->metrics && a->from_pddl == b->from_pddl &&
         a->pddl_spellings == b->pddl_spellings;
}

}  // namespace dravo::model
