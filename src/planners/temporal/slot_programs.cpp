/*
 * Compiles conditions and effects into slot programs and computes the slots that effects can
 * write. SlotCondition's constructor compiles recursively into postfix steps and drops them on
 * failure; when every read is Boolean, it also checks whether they form a plain conjunction of
 * literals. truth() then either scans those literals or runs the steps on a small stack.
 * SlotEffect collects constant writes per place, and written_slots works from the index alone,
 * with no table of fixed places.
 */
#include "planners/temporal/slot_programs.hpp"

#include <algorithm>
#include <set>
#include <unordered_map>

#include <boost/container/small_vector.hpp>

#include "compilers/effect.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "planners/temporal/state_operations.hpp"

namespace dravo::tp {

namespace {

// Conditions nested deeper than this are left to the evaluator, whose walk
// does not use the call stack.
constexpr int kMaxDepth = 64;

// True when every argument is an object instance; a reference with no arguments passes.
bool over_objects(model::ExpressionFactory& factory, Node* reference) {
  for (std::uint64_t i = 0; i < reference->n; ++i) {
    if (!factory.is_instance_reference(reference->children[i])) return false;
  }
  return true;
}

// Splits one level only: a non-conjunction is its own single conjunct, and nested conjunctions
// stay whole.
std::vector<Node*> conjuncts_of(model::ExpressionFactory& factory, Node* effect) {
  if (!factory.is_and(effect)) return {effect};
  return std::vector<Node*>(effect->children, effect->children + effect->n);
}

}  // namespace

SlotCondition::SlotCondition(model::ExpressionFactory& factory, Node* condition,
                             const FluentIndex& index, const FixedSlots& table)
    : yes(factory.make_boolean_constant(true)), no(factory.make_boolean_constant(false)) {
  compiled_ = compile(factory, condition, index, table, 0);
  // A failure partway leaves the steps of the subexpressions already compiled, so they are
  // dropped.
  if (!compiled_) steps.clear();
  if (compiled_ && boolean_reads) find_literals();
}

void SlotCondition::find_literals() {
  // Reads, negated reads and true under conjunctions, however nested: one
  // conjunction of the literals.
  std::vector<std::pair<std::uint32_t, Node*>> found;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.op == Op::kRead) {
      // In postfix a kNot right after a read negates that read alone, so the pair becomes one
      // literal that wants false.
      const bool negated = i + 1 < steps.size() && steps[i + 1].op == Op::kNot;
      found.emplace_back(step.argument, negated ? no : yes);
      i += negated ? 1 : 0;
    } else if (step.op != Op::kTrue && step.op != Op::kAnd) {
      // Any disjunction, false constant or negation of a larger part means the literal fast path
      // is not used.
      return;
    }
  }
  literal_conjunction = true;
  literals = std::move(found);
}

bool SlotCondition::compile(model::ExpressionFactory& factory, Node* e, const FluentIndex& index,
                            const FixedSlots& table, int depth) {
  // Nesting deeper than the limit leaves the whole condition uncompiled.
  if (depth > kMaxDepth) return false;
  if (factory.is_boolean_constant(e)) {
    steps.push_back({factory.get_boolean_constant(e) ? Op::kTrue : Op::kFalse, 0});
    return true;
  }
  if (factory.is_fluent_reference(e)) {
    if (!over_objects(factory, e)) return false;
    auto slot = index.find(e);
    if (slot == index.end()) return false;  // the evaluator names it
    const std::uint32_t place = table.place(slot->second);
    if (place != FixedSlots::kFixed) {
      // Stays true only while every changing read is of a Boolean fluent; fixed slots are folded
      // below instead.
      boolean_reads = boolean_reads && factory.get_fluent_from_reference(e)->type()->is_boolean();
      steps.push_back({Op::kRead, place});
      return true;
    }
    Node* value = table.value(slot->second);
    // A fixed slot folds only to a Boolean constant; any other value leaves the condition
    // uncompiled.
    if (value == nullptr || !factory.is_boolean_constant(value)) return false;
    steps.push_back({factory.get_boolean_constant(value) ? Op::kTrue : Op::kFalse, 0});
    return true;
  }
  if (factory.is_not(e)) {
    if (!compile(factory, e->children[0], index, table, depth + 1)) return false;
    steps.push_back({Op::kNot, 0});
    return true;
  }
  const bool conjunction = factory.is_and(e);
  if (!conjunction && !factory.is_or(e)) return false;
  for (std::uint64_t i = 0; i < e->n; ++i) {
    if (!compile(factory, e->children[i], index, table, depth + 1)) return false;
  }
  // The operand count goes in the argument, so and(a, b, c) ends with kAnd 3, which pops three
  // values.
  steps.push_back({conjunction ? Op::kAnd : Op::kOr, static_cast<std::uint32_t>(e->n)});
  return true;
}

int SlotCondition::truth(const dravo::SearchState& state) const {
  if (literal_conjunction) {
    // A Boolean fluent holds true or false: the first literal that fails decides.
    for (const auto& [place, wanted] : literals) {
      Node* value = state.held_value(place);
      // Holding the other truth value gives 0 at once; a value that is neither true nor false
      // gives kUnknown.
      if (value != wanted) return value == yes || value == no ? 0 : kUnknown;
    }
    return 1;
  }
  boost::container::small_vector<signed char, 32> stack;
  for (const Step& step : steps) {
    switch (step.op) {
      case Op::kTrue:
        stack.push_back(1);
        break;
      case Op::kFalse:
        stack.push_back(0);
        break;
      case Op::kRead: {
        Node* value = state.held_value(step.argument);
        stack.push_back(value == yes ? 1 : value == no ? 0 : kUnknown);
        break;
      }
      case Op::kNot:
        // Swaps 1 and 0; kUnknown stays kUnknown.
        if (stack.back() != kUnknown) stack.back() = static_cast<signed char>(1 - stack.back());
        break;
      case Op::kAnd:
      case Op::kOr: {
        // The operands are the top `argument` entries of the stack.
        const auto first = stack.end() - step.argument;
        bool all = true, any = false, unknown = false;
        for (auto i = first; i != stack.end(); ++i) {
          unknown = unknown || *i == kUnknown;
          all = all && *i == 1;
          any = any || *i == 1;
        }
        stack.erase(first, stack.end());
        const bool holds = step.op == Op::kAnd ? all : any;
        // Any unknown operand makes the result unknown even where another operand would decide it:
        // and(0, kUnknown) gives kUnknown, not 0.
        stack.push_back(unknown ? kUnknown : holds ? 1 : 0);
        break;
      }
    }
  }
  return stack.back();
}

SlotEffect::SlotEffect(Environment& env, Node* effect, const FluentIndex& index,
                       const FixedSlots& table) {
  model::ExpressionFactory& factory = env.expression_factory;
  std::unordered_map<std::uint32_t, std::size_t> written;  // place -> entry of writes
  for (Node* conjunct : conjuncts_of(factory, effect)) {
    std::shared_ptr<Effect> assignment = get_effect(factory, conjunct, nullptr);
    // A conjunct that is not an assignment of a constant, or whose slot is missing or fixed,
    // returns with the effect left uncompiled.
    if (!assignment || !factory.is_constant(assignment->value)) return;
    for (Node* argument : assignment->args) {
      if (!factory.is_instance_reference(argument)) return;
    }
    auto slot = index.find(factory.make_fluent_reference(assignment->fluent, assignment->args));
    if (slot == index.end()) return;
    const std::uint32_t place = table.place(slot->second);
    if (place == FixedSlots::kFixed) return;
    // An out-of-bounds value still compiles; apply() then refuses the whole effect without writing
    // anything.
    within_bounds = within_bounds && check_bounds(env, assignment->fluent, assignment->value);
    // A repeated place keeps its first position and takes the later value: writes of a then b to
    // place 3 leave one entry, 3 to b.
    auto [entry, added] = written.emplace(place, writes.size());
    if (added) {
      writes.emplace_back(place, assignment->value);
    } else {
      writes[entry->second].second = assignment->value;
    }
  }
  compiled_ = true;
}

std::vector<std::size_t> written_slots(model::ExpressionFactory& factory,
                                       const std::vector<Node*>& effects,
                                       const std::vector<Node*>& simulated,
                                       const FluentIndex& index) {
  std::set<std::size_t> slots;
  std::set<model::FluentImpl*> whole_fluents;
  // A reference over objects adds its own slot if indexed; one with any non-object argument marks
  // its whole fluent, as it may write any slot of it.
  auto add = [&](const std::shared_ptr<model::FluentImpl>& fluent, Node* reference) {
    auto slot = index.find(reference);
    if (over_objects(factory, reference)) {
      if (slot != index.end()) slots.insert(slot->second);
    } else {
      whole_fluents.insert(fluent.get());
    }
  };
  for (Node* effect : effects) {
    for (Node* conjunct : conjuncts_of(factory, effect)) {
      std::shared_ptr<Effect> assignment = get_effect(factory, conjunct, nullptr);
      // Conjuncts that get_effect does not read as assignments are skipped.
      if (assignment) {
        add(assignment->fluent,
            factory.make_fluent_reference(assignment->fluent, assignment->args));
      }
    }
  }
  for (Node* reference : simulated) add(factory.get_fluent_from_reference(reference), reference);
  // Every indexed slot of a marked fluent is added, in one pass over the index.
  if (!whole_fluents.empty()) {
    for (const auto& [reference, slot] : index) {
      if (whole_fluents.count(factory.get_fluent_from_reference(reference).get())) {
        slots.insert(slot);
      }
    }
  }
  // The set gives ascending order without duplicates.
  return std::vector<std::size_t>(slots.begin(), slots.end());
}

}  // namespace dravo::tp
