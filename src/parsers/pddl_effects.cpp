// PddlParser::condition_to_effect: PDDL effect formulas as assignments.

#include <cstddef>
#include <utility>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/node.hpp"
#include "parsers/pddl_parser.hpp"

namespace dravo {

namespace {

// The temporal qualifiers around a formula, innermost first, as a chain of
// links shared by all formulas below the same qualifier.
struct QualifierLink {
  Node* qualifier;
  std::ptrdiff_t outer;  // index of the next link outwards, -1 for none
};

struct PendingFormula {
  Node* formula;
  std::ptrdiff_t qualifiers;  // innermost link, -1 for none
};

}  // namespace

// One explicit stack for conjunctions and qualifiers alike, so no nesting
// depth can exhaust the call stack. A formula popped from the stack is
// finished, with everything below it, before the formulas pushed before it,
// which keeps the effects in the order they are written.
std::vector<Node*> PddlParser::condition_to_effect(Node* formula) const {
  auto& ef = expressions();
  std::vector<QualifierLink> links;
  std::vector<PendingFormula> stack{{formula, -1}};
  std::vector<Node*> effects;

  auto emit = [&](Node* effect, std::ptrdiff_t link) {
    for (; link >= 0; link = links[static_cast<std::size_t>(link)].outer) {
      effect = ef.make_temporal_expression(links[static_cast<std::size_t>(link)].qualifier, effect);
    }
    effects.push_back(effect);
  };
  auto is_target = [&](Node* e) { return ef.is_fluent_reference(e) || ef.is_unresolved_symbol(e); };

  while (!stack.empty()) {
    auto [f, qualifiers] = stack.back();
    stack.pop_back();
    if (ef.is_and(f)) {
      for (std::uint64_t i = 0; i < f->n; ++i) stack.push_back({f->children[i], qualifiers});
    } else if (ef.is_temporal_expression(f)) {
      links.push_back({f->children[0], qualifiers});
      stack.push_back({f->children[1], static_cast<std::ptrdiff_t>(links.size()) - 1});
    } else if (ef.is_not(f) && is_target(f->children[0])) {
      emit(ef.make_assign(f->children[0], ef.make_boolean_constant(false)), qualifiers);
    } else if (ef.is_equals(f) && is_target(f->children[0])) {
      emit(ef.make_assign(f->children[0], f->children[1]), qualifiers);
    } else if (is_target(f)) {
      emit(ef.make_assign(f, ef.make_boolean_constant(true)), qualifiers);
    } else {
      raise_error("Found a malformed effect");
    }
  }
  return effects;
}

}  // namespace dravo
