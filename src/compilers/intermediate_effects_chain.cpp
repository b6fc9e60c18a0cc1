// The chain that replaces one action with intermediate statements: its split
// points, segments and connectors, and where each statement of the action goes.
//
// For split points k1 < ... < kn the chain is S0 [0, k1], S1 [k1, k2], ...,
// Sn [kn, end], and at each ki a connector Ci lasting two epsilons with three
// hand-over fluents: the segment ending at ki must end while Ci runs (it
// needs Fc_i and sets Fs_i), the next one must start while Ci runs (it needs
// Fc_i and sets Fe_i), and Ci ends only after both, resetting all three.

#include <functional>
#include <map>
#include <optional>
#include <unordered_set>

#include "compilers/intermediate_effects_run.hpp"
#include "core/errors.hpp"
#include "expressions/check_contains_walker.hpp"
#include "expressions/expression_simplifier.hpp"
#include "expressions/expression_substituter.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/parameter.hpp"

namespace dravo::model {

namespace {

using NodeMap = ExpressionSubstituter::NodeMap;

// The body of a statement, under its temporal qualifier or bare.
Node* body_of(ExpressionFactory& factory, Node* statement) {
  // Under a temporal qualifier, children[0] is the interval and children[1] the body; every
  // function below relies on this layout.
  return factory.is_temporal_expression(statement) ? statement->children[1] : statement;
}

// True for an assignment to the duration anchor, timed or not; survey keeps children[1] of that
// body, the assigned value, as the action's duration.
bool is_duration_assignment(ExpressionFactory& factory, Node* statement) {
  Node* body = body_of(factory, statement);
  return factory.is_assign(body) && factory.is_duration_anchor(body->children[0]);
}

// Assignments, increases and decreases happen once, at the first bound.
bool is_effect(ExpressionFactory& factory, Node* body) {
  return factory.is_assign(body) || factory.is_increase(body) || factory.is_decrease(body);
}

bool is_anchor(ExpressionFactory& factory, Node* point) {
  return factory.is_start_anchor(point) || factory.is_end_anchor(point);
}

// A new member of the chain: A's parameters anew, the references of A's
// parameters to the new ones, and the statements received so far.
struct Member {
  // The substitution maps the factory's reference to each of A's parameters onto the copy's
  // reference, so that put rewrites a statement of A into this member's own parameters.
  Member(ExpressionFactory& factory, const ActionImpl& action, std::string member_name)
      : name(std::move(member_name)) {
    for (const auto& parameter : action.parameters()) {
      auto copy = std::make_shared<ParameterImpl>(parameter->name(), parameter->type());
      parameters.push_back(copy);
      references.push_back(factory.make_parameter_reference(copy));
      substitution[factory.make_parameter_reference(parameter)] = references.back();
    }
  }

  std::string name;
  Parameters parameters;
  std::vector<Node*> references;
  NodeMap substitution;
  std::vector<Node*> body;
};

}  // namespace

class IntermediateEffectsCompiler::Chain {
 public:
  Chain(IntermediateEffectsCompiler& compiler, Run& run, const std::shared_ptr<ActionImpl>& action)
      : compiler(compiler),
        run(run),
        ef(run.factory),
        action(action),
        simplifier(run.env),
        mentions_duration(run.env, DURATION_ANCHOR) {}

  // Reads the duration and the split points; refusals come from here.
  void survey();
  // The chain, or a copy of the action when it has no split point.
  void build();

 private:
  using Place = std::function<void(Member&, Node*)>;

  // The exact value of a time bound with start at 0 and end at the duration.
  std::optional<rational> evaluate(Node* point) const;
  rational bound_value(Node* point) const;

  std::shared_ptr<FluentImpl> handover_fluent(const char* suffix);
  Node* reference(const Member& member, const std::shared_ptr<FluentImpl>& fluent) const {
    return ef.make_fluent_reference(fluent, member.references);
  }
  void put(Member& member, Node* statement, const NodeMap& extra = {}) const;
  void finish(Member& member, bool starts_execution);

  void distribute(Node* statement, std::size_t i, const rational& k, const rational& prev,
                  Member& cur, Member& nxt);
  void place_condition(Node* statement, std::size_t i, const rational& k, const rational& prev,
                       Member& cur, Member& nxt);

  Node* at(Node* point, Node* body) const {
    return ef.make_temporal_expression(ef.make_point_interval(point), body);
  }
  Node* over(Node* interval, Node* body) const {
    return ef.make_temporal_expression(interval, body);
  }

  IntermediateEffectsCompiler& compiler;
  Run& run;
  ExpressionFactory& ef;
  std::shared_ptr<ActionImpl> action;
  Node* duration = nullptr;
  std::unique_ptr<ExpressionSubstituter> timing;
  ExpressionSimplifier simplifier;
  CheckContainsWalker mentions_duration;
  std::map<rational, std::unordered_set<Node*>> split_points;
};

// Puts 0 for start and the duration for end, then simplifies: start + 3 gives 3, and end - 2 with
// duration 10 gives 8. Without a duration assignment end stays in place, so the value is no
// constant.
std::optional<rational> IntermediateEffectsCompiler::Chain::evaluate(Node* point) const {
  Node* value = simplifier((*timing)(point));
  if (ef.is_integer_constant(value)) return rational(ef.get_integer_constant(value));
  if (ef.is_rational_constant(value)) return ef.get_rational_constant(value);
  return std::nullopt;
}

rational IntermediateEffectsCompiler::Chain::bound_value(Node* point) const {
  auto value = evaluate(point);
  if (!value) {
    throw InternalError(
        "The value of the bounds interval of an intermediate condition must be a constant!");
  }
  return *value;
}

void IntermediateEffectsCompiler::Chain::survey() {
  if (!action->simulated_effects().empty()) {
    throw InternalError("ICE compiler cannot be applied to problem with simulated effects");
  }
  for (Node* statement : action->expressions) {
    if (!is_duration_assignment(ef, statement)) continue;
    // A second duration assignment is refused even when it assigns the same value.
    if (duration != nullptr) {
      throw InternalError("Found two different duration assignments for the same action!");
    }
    duration = body_of(ef, statement)->children[1];
  }
  // End is mapped only when a duration was found, so end-relative offsets of an action without one
  // are not constants and are refused further down.
  NodeMap times{{ef.make_start_anchor(), ef.make_rational_constant(rational(0))}};
  if (duration != nullptr) times[ef.make_end_anchor()] = duration;
  timing = std::make_unique<ExpressionSubstituter>(run.env, times, NodeMap{});

  for (Node* statement : action->intermediate_expressions()) {
    Node* interval = statement->children[0];
    if (is_effect(ef, statement->children[1])) {
      // An effect over [start, X] still happens at the start.
      if (is_anchor(ef, interval->children[0])) continue;
      auto offset = evaluate(interval->children[0]);
      if (!offset) {
        throw InternalError(
            "The value of the point interval of an intermediate effect must be a constant!");
      }
      // split_points is ordered by offset and merges equal offsets: an effect at start + 3 and a
      // condition bounded by start + 3 share one split point.
      split_points[*offset].insert(statement);
      continue;
    }
    // A condition registers each bound that is not an anchor: over [start + 2, end], only 2 is
    // registered, and a point condition has just one bound.
    for (std::uint64_t b = 0; b < interval->n && b < 2; ++b) {
      if (is_anchor(ef, interval->children[b])) continue;
      split_points[bound_value(interval->children[b])].insert(statement);
    }
  }
}

std::shared_ptr<FluentImpl> IntermediateEffectsCompiler::Chain::handover_fluent(
    const char* suffix) {
  // A null fluent with a suffix gives a name built from "f_" and the suffix, with the counter
  // added when that is taken.
  const std::string& name = compiler.get_fluent_fresh_name(nullptr, suffix);
  Parameters parameters;
  // The fluent takes fresh copies of the action's parameters, so each member can reference it with
  // its own parameter references.
  for (const auto& parameter : action->parameters()) {
    parameters.push_back(std::make_shared<ParameterImpl>(parameter->name(), parameter->type()));
  }
  auto fluent = run.models.make_fluent(name, run.models.make_boolean_type(), {}, parameters);
  run.out.fluents.push_back(fluent);
  compiler.chain_fluents.insert(fluent);
  return fluent;
}

void IntermediateEffectsCompiler::Chain::put(Member& member, Node* statement,
                                             const NodeMap& extra) const {
  // Entries of extra are inserted only where the member's substitution has no such key; extra maps
  // an interval bound node such as start + 2 to an anchor of the member.
  NodeMap substitution = member.substitution;
  substitution.insert(extra.begin(), extra.end());
  ExpressionSubstituter substitute(run.env, substitution, NodeMap{});
  member.body.push_back(substitute(statement));
}

void IntermediateEffectsCompiler::Chain::finish(Member& member, bool starts_execution) {
  // The member keeps the input action's process flag; new_to_old links it back, and only members
  // that start an execution are marked as heads.
  auto made = run.models.make_action(member.name, {}, action->is_process(), member.parameters,
                                     member.body, {});
  run.out.actions.push_back(made);
  compiler.new_to_old[made] = action;
  if (starts_execution) compiler.execution_heads.insert(made);
}

void IntermediateEffectsCompiler::Chain::build() {
  if (split_points.empty()) {
    // With no split point the action is re-created under its own name, which reserve_input_names
    // already holds, with fresh parameters and every statement.
    Member copy(ef, *action, action->name());
    for (Node* statement : action->expressions) put(copy, statement);
    finish(copy, true);
    return;
  }
  Node* duration_anchor = ef.make_duration_anchor();
  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* yes = ef.make_boolean_constant(true);
  Node* no = ef.make_boolean_constant(false);

  // cur is the segment ending at the current split point and nxt the one starting there; after
  // each step nxt becomes cur, so after the loop cur runs from the last split point to the end.
  Member cur(ef, *action, compiler.get_action_fresh_name(action, "s"));
  rational prev(0);
  std::size_t i = 0;
  for (const auto& [k, registered] : split_points) {
    ++i;
    Member connector(ef, *action, compiler.get_action_fresh_name(action, "c"));
    Member nxt(ef, *action, compiler.get_action_fresh_name(action, "e"));
    auto fs = handover_fluent("s");
    auto fc = handover_fluent("c");
    auto fe = handover_fluent("e");
    // Only hand-over fluents without parameters get a false initial value at the start of the
    // problem.
    if (!action->has_parameters()) {
      for (const auto& fluent : {fs, fc, fe}) {
        run.initial_values.push_back(
            at(start, ef.make_assign(ef.make_fluent_reference(fluent, {}), no)));
      }
    }
    Node* c_fs = reference(connector, fs);
    Node* c_fc = reference(connector, fc);
    Node* c_fe = reference(connector, fe);
    // The connector lasts 2 epsilon, raises fc at its start, needs fc throughout and fs and fe at
    // its end, then lowers all three so they are false again once the hand-over is over.
    connector.body = {
        ef.make_assign(duration_anchor, ef.make_rational_constant(compiler.epsilon * rational(2))),
        at(start, ef.make_assign(c_fc, yes)),
        at(end, ef.make_assign(c_fs, no)),
        at(end, ef.make_assign(c_fc, no)),
        at(end, ef.make_assign(c_fe, no)),
        over(ef.make_open_interval(start, end), c_fc),
        at(end, ef.make_and(c_fs, c_fe)),
    };
    finish(connector, false);

    cur.body.push_back(at(end, ef.make_assign(reference(cur, fs), yes)));
    cur.body.push_back(at(end, reference(cur, fc)));
    nxt.body.push_back(at(start, ef.make_assign(reference(nxt, fe), yes)));
    nxt.body.push_back(at(start, reference(nxt, fc)));
    // Every statement is offered at every split point; distribute and place_condition keep it only
    // where its timing matches the segment in cur or nxt.
    for (Node* statement : action->expressions) distribute(statement, i, k, prev, cur, nxt);
    finish(cur, i == 1);
    cur = std::move(nxt);
    prev = k;
  }
  // The segment from the last split point to the end is finished here and is never an execution
  // head.
  finish(cur, false);
}

void IntermediateEffectsCompiler::Chain::distribute(Node* statement, std::size_t i,
                                                    const rational& k, const rational& prev,
                                                    Member& cur, Member& nxt) {
  const bool first = i == 1;
  const bool last = i == split_points.size();
  Node* duration_anchor = ef.make_duration_anchor();
  if (is_duration_assignment(ef, statement)) {
    // Each segment before split point k lasts k - prev: with split points 2 and 5 and duration 10,
    // the segments last 2, 3 and, through the last branch, 10 - 5 = 5.
    cur.body.push_back(ef.make_assign(duration_anchor, ef.make_rational_constant(k - prev)));
    if (last) {
      ExpressionSubstituter substitute(run.env, nxt.substitution, NodeMap{});
      Node* rest = ef.make_minus(substitute(duration), ef.make_rational_constant(k));
      nxt.body.push_back(ef.make_assign(duration_anchor, simplifier(rest)));
    }
    return;
  }
  if (!ef.is_temporal_expression(statement)) {
    // Untimed statements hold at the start, unless they speak of the
    // duration, which no segment has as a whole.
    if (first && !mentions_duration(statement)) put(cur, at(ef.make_start_anchor(), statement));
    return;
  }
  Node* interval = statement->children[0];
  Node* body = statement->children[1];
  if (!is_effect(ef, body)) return place_condition(statement, i, k, prev, cur, nxt);
  Node* point = interval->children[0];
  // Effects at start go only into the first segment and effects at end only into the closing one;
  // an effect at start + 3 goes to the start of the segment beginning at 3, the split point it was
  // registered under.
  if (ef.is_start_anchor(point)) {
    if (first) put(cur, statement);
  } else if (ef.is_end_anchor(point)) {
    if (last) put(nxt, statement);
  } else if (split_points.at(k).count(statement) != 0) {
    put(nxt, at(ef.make_start_anchor(), body));
  }
}

void IntermediateEffectsCompiler::Chain::place_condition(Node* statement, std::size_t i,
                                                         const rational& k, const rational& prev,
                                                         Member& cur, Member& nxt) {
  const bool first = i == 1;
  const bool last = i == split_points.size();
  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
  Node* interval = statement->children[0];
  Node* body = statement->children[1];
  Node* lower = interval->children[0];

  // Every non-anchor point offset was registered as a split point, so it equals exactly one k; the
  // condition then holds at the end of the segment before it and at the start of the one after.
  if (interval->n == 1) {
    if (ef.is_start_anchor(lower)) {
      if (first) put(cur, statement);
    } else if (ef.is_end_anchor(lower)) {
      if (last) put(nxt, statement);
    } else if (bound_value(lower) == k) {
      put(cur, at(end, body));
      put(nxt, at(start, body));
    }
    return;
  }
  Node* upper = interval->children[1];
  // Open or closed sides matter only where a bound falls on a segment's edge; whole, left_open and
  // right_open are the condition over the full segment with that interval kind.
  const bool open_lower = ef.is_open_interval(interval) || ef.is_left_open_interval(interval);
  const bool open_upper = ef.is_open_interval(interval) || ef.is_right_open_interval(interval);
  Node* whole = over(ef.make_closed_interval(start, end), body);
  Node* left_open = over(ef.make_left_open_interval(start, end), body);
  Node* right_open = over(ef.make_right_open_interval(start, end), body);

  if (ef.is_start_anchor(lower) && ef.is_end_anchor(upper)) {
    put(cur, statement);
    if (last) put(nxt, statement);
  } else if (ef.is_start_anchor(lower)) {
    // For [start, start + 5] with split points 2 and 5: at k = 2 the first segment takes it whole
    // or left-open, at k = 5 the second takes it whole or right-open, and later segments take
    // nothing.
    rational v = bound_value(upper);
    if (first && v == k) {
      put(cur, statement, {{upper, end}});
    } else if (first && v > k) {
      put(cur, open_lower ? left_open : whole);
    } else if (!first && v > k) {
      put(cur, whole);
    } else if (!first && v == k) {
      put(cur, open_upper ? right_open : whole);
    }
  } else if (ef.is_end_anchor(upper)) {
    // For [start + 2, end] with split points 2 and 5: at k = 2 the segment from 2 takes it whole
    // or left-open, and at k = 5 the closing segment takes it whole or right-open.
    rational v = bound_value(lower);
    if (!last && v < k) {
      put(nxt, whole);
    } else if (!last && v == k) {
      put(nxt, open_lower ? left_open : whole);
    } else if (last && v == k) {
      put(nxt, statement, {{lower, start}});
    } else if (last && v < k) {
      put(nxt, open_upper ? right_open : whole);
    }
  } else {
    // Here cur is the segment [prev, k]: [start + 2, start + 5] with split points 2 and 5 lands at
    // k = 5 in the segment from 2 to 5, its bounds replaced by that segment's start and end.
    rational a = bound_value(lower);
    rational b = bound_value(upper);
    if (a == prev && b == k) {
      put(cur, statement, {{lower, start}, {upper, end}});
    } else if (a < prev && b > k) {
      put(cur, whole);
    } else if (a < prev && b == k) {
      put(cur, open_upper ? right_open : whole);
    } else if (a == prev && b > k) {
      put(cur, open_lower ? left_open : whole);
    }
  }
}

void IntermediateEffectsCompiler::compile_action(Run& run,
                                                 const std::shared_ptr<ActionImpl>& action) {
  // survey must run before build: it sets the duration, the timing substitution and the split
  // points that build reads.
  Chain chain(*this, run, action);
  chain.survey();
  chain.build();
}

}  // namespace dravo::model
