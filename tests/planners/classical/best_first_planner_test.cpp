// The best-first planner's construction refusals, novelty registration and
// the precedences of its plans, on small problems built in code.

#include "classical_test_support.hpp"

#include <regex>
#include <sstream>

#include "api/handles.hpp"
#include "dravo/api/dravo.h"
#include "planners/classical/best_first_planner.hpp"
#include "plans/expression_evaluator.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "validation/tt_validator.hpp"

namespace dravo::testing {
namespace {

class BestFirstTest : public ClassicalTest {
 protected:
  Node* duration() { return assign(ef.make_duration_anchor(), number(1)); }
  ProblemPtr with(const std::vector<Node*>& statements) {
    return problem(actions, fluents, {}, statements);
  }
  didoror::DIdororPlanner planner(const ProblemPtr& p, std::size_t width = 0) {
    env.configuration.set_value("didoror-heuristic", "blind");
    return didoror::DIdororPlanner(env, p, width, nullptr);
  }
  ClassicalAction& named(didoror::DIdororPlanner& planner, const std::string& name) {
    for (auto& a : const_cast<std::vector<ClassicalAction>&>(planner.classical_actions())) {
      if (a.action()->name() == name) return a;
    }
    throw std::runtime_error("no action " + name);
  }
  std::set<unsigned long> predecessor_ids(const POTPlan& plan, unsigned long id) {
    std::set<unsigned long> ids;
    for (const auto& step : plan.get_steps()) {
      if (step->id != id) continue;
      for (const auto& p : plan.get_predecessors(step)) ids.insert(p->id);
    }
    return ids;
  }
};

TEST_F(BestFirstTest, RefusesTopLevelConditionsTheSearchIgnores) {
  Node* g = boolean_fluent("g");
  action("a", {duration(), set_true(g)});
  Node* at_start_g = at_start(g);
  EXPECT_EQ(error_text([&] {
              planner(with({assign(g, no()), at_start_g}));
            }),
            "InternalError: Search planner does not support this top-level condition: " +
                printed(at_start_g));
  Node* all_g = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor()), g);
  EXPECT_NE(error_text([&] { planner(with({assign(g, no()), all_g})); }), "");
  EXPECT_EQ(planner(with({assign(g, no()), at_end(g)})).goal_conditions().size(), 1u);
}

// Step 1 reads f(o1); step 2 writes f(o2); step 3 writes f(o1). Step 1 must
// come before step 3 although step 2 is the latest writer of f.
TEST_F(BestFirstTest, EveryEarlierReaderPrecedesTheWriter) {
  auto t = mf.make_user_type("t");
  types = {t};
  auto o1 = mf.make_instance("o1", t), o2 = mf.make_instance("o2", t);
  objects = {o1, o2};
  auto f = mf.make_fluent("f", mf.make_boolean_type(), {}, {parameter("x", t)});
  fluents.push_back(f);
  Node* f1 = ef.make_fluent_reference(f, {ref(o1)});
  Node* f2 = ef.make_fluent_reference(f, {ref(o2)});
  Node* g = boolean_fluent("g");
  action("read", {duration(), at_start(f1), set_true(g)});
  action("write_two", {duration(), set_true(f2)});
  action("write_one", {duration(), at_end(assign(f1, no()))});
  auto p = with({assign(f1, yes()), assign(f2, no()), assign(g, no()), at_end(g)});
  auto search = planner(p);

  std::vector<std::unique_ptr<didoror::SearchState>> path;
  path.emplace_back(search.initial_state());
  for (const char* name : {"read", "write_two", "write_one"}) {
    ExpressionEvaluator evaluator(env, search.state_variables(), *path.back());
    path.emplace_back(search.apply(named(search, name), path.back().get(), evaluator));
    ASSERT_NE(path.back(), nullptr) << name;
  }
  auto plan = std::dynamic_pointer_cast<POTPlan>(search.build_plan(*path.back()));
  ASSERT_EQ(plan->size(), 3u);
  EXPECT_EQ(predecessor_ids(*plan, 2), (std::set<unsigned long>{}));
  EXPECT_EQ(predecessor_ids(*plan, 3), (std::set<unsigned long>{1, 2}));
  // Each step (ids from 1) carries the state it leads to, numbered by its
  // place.
  for (const auto& step : plan->get_steps()) {
    const int k = static_cast<int>(step->id) - 1;
    EXPECT_EQ(step->post_condition, path[k + 1]->as_expression(search.state_variables(), ef, k))
        << k;
  }
}

// A solved plan of five steps: the search walks its stored path to build
// it. Replaying the steps in order from the initial state must meet, at
// every step, the state the step carries.
TEST_F(BestFirstTest, SolvedStepsCarryTheStatesOfTheirReplay) {
  std::vector<Node*> chain;
  for (const char* name : {"c0", "c1", "c2", "c3", "c4", "c5"})
    chain.push_back(boolean_fluent(name));
  std::vector<Node*> statements = {assign(chain[0], yes())};
  for (std::size_t i = 1; i < chain.size(); ++i) {
    // Each link takes the token one place on, so no two states are alike.
    action("move_" + std::to_string(i), {duration(), at_start(chain[i - 1]),
                                         at_end(assign(chain[i - 1], no())), set_true(chain[i])});
    statements.push_back(assign(chain[i], no()));
  }
  statements.push_back(at_end(chain.back()));
  auto search = planner(with(statements));
  auto plan = std::dynamic_pointer_cast<POTPlan>(search.solve());
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->size(), 5u);
  std::unique_ptr<didoror::SearchState> state(search.initial_state());
  for (const auto& step : plan->steps_by_id()) {
    ExpressionEvaluator evaluator(env, search.state_variables(), *state);
    std::unique_ptr<didoror::SearchState> next(
        search.apply(named(search, step->action->name()), state.get(), evaluator));
    ASSERT_NE(next, nullptr) << step->action->name();
    const int k = static_cast<int>(step->id) - 1;
    EXPECT_EQ(step->post_condition, next->as_expression(search.state_variables(), ef, k)) << k;
    state = std::move(next);
  }
  EXPECT_EQ(state->value(search.state_variables(), chain.back()), yes());
}

// Successors of literal actions (read and written slot by slot) and of
// actions the evaluator must handle: effects that read the state before the
// action, a bounded integer, a disjunctive condition.
TEST_F(BestFirstTest, SuccessorsOfLiteralAndEvaluatedActions) {
  auto loc = mf.make_user_type("loc");
  auto l1 = mf.make_instance("l1", loc), l2 = mf.make_instance("l2", loc);
  types = {loc};
  objects = {l1, l2};
  Node* x = boolean_fluent("x");
  Node* y = boolean_fluent("y");
  Node* c = fluent("c", mf.make_integer_type(integer(0), integer(2)));
  Node* pos = fluent("pos", loc);
  action("swap", {duration(), at_end(assign(x, y)), at_end(assign(y, x))});
  action("inc", {duration(), at_end(assign(c, ef.make_plus(c, number(1))))});
  action("either", {duration(), at_start(ef.make_or(ef.make_not(x), y)), set_true(x)});
  action("go", {duration(), at_start(ef.make_equals(pos, ref(l1))), at_end(assign(pos, ref(l2)))});
  auto search = planner(with(
      {assign(x, yes()), assign(y, no()), assign(c, number(1)), assign(pos, ref(l1)), at_end(y)}));
  std::vector<std::unique_ptr<didoror::SearchState>> kept;
  // The successor by the action of that name, or by the one of its ground
  // copies (name_0, name_1, ... when the compilers turn a fluent it reads
  // into a parameter) that applies.
  auto step = [&](didoror::SearchState* from, const std::string& name) -> didoror::SearchState* {
    didoror::SearchState* found = nullptr;
    for (auto& a : const_cast<std::vector<ClassicalAction>&>(search.classical_actions())) {
      const std::string& own = a.action()->name();
      if (own != name && own.rfind(name + "_", 0) != 0) continue;
      ExpressionEvaluator evaluator(env, search.state_variables(), *from);
      std::unique_ptr<didoror::SearchState> next(search.apply(a, from, evaluator));
      if (!next) continue;
      EXPECT_EQ(found, nullptr) << "two copies of " << name << " apply";
      kept.push_back(std::move(next));
      found = kept.back().get();
    }
    return found;
  };
  kept.emplace_back(search.initial_state());
  didoror::SearchState* s0 = kept.back().get();
  const auto& index = search.state_variables();
  auto value = [&](didoror::SearchState* s, Node* f) { return s->value(index, f); };

  didoror::SearchState* swapped = step(s0, "swap");
  ASSERT_NE(swapped, nullptr);
  EXPECT_EQ(value(swapped, x), no());
  EXPECT_EQ(value(swapped, y), yes());
  EXPECT_EQ(swapped->g(), 1);
  EXPECT_EQ(swapped->parent(), s0);
  EXPECT_EQ(swapped->achieved_goals(), 1u);
  EXPECT_TRUE(search.check(*swapped));
  EXPECT_FALSE(search.check(*s0));

  EXPECT_EQ(step(s0, "either"), nullptr);  // not x or y is false in s0
  didoror::SearchState* either = step(swapped, "either");
  ASSERT_NE(either, nullptr);
  EXPECT_EQ(value(either, x), yes());

  didoror::SearchState* two = step(s0, "inc");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(value(two, c), number(2));
  EXPECT_EQ(step(two, "inc"), nullptr);  // 3 is above the bound

  didoror::SearchState* gone = step(s0, "go");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(value(gone, pos), ref(l2));
  EXPECT_EQ(value(gone, x), yes());
  EXPECT_EQ(step(gone, "go"), nullptr);
  // Values only: the state reached by swapping twice is the initial one.
  didoror::SearchState* back = step(swapped, "swap");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(didoror::SSEquality()(back, s0));
  EXPECT_EQ(didoror::SSHasher()(back), didoror::SSHasher()(s0));
}

// Novelty at widths 1 and 2: a successor survives when a variable its action
// assigns completes a tuple not registered before (the initial state's
// tuples included, unless the option turns that off); assigning a variable
// its current value counts as a change.
TEST_F(BestFirstTest, NoveltyKeepsSuccessorsThatMakeATupleNew) {
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* c = boolean_fluent("c");
  action("keep_a", {duration(), at_end(assign(a, no()))});
  action("keep_b", {duration(), at_end(assign(b, no()))});
  action("keep_c", {duration(), at_end(assign(c, no()))});
  action("set_a", {duration(), set_true(a)});
  action("set_b", {duration(), set_true(b)});
  action("set_c", {duration(), set_true(c)});
  auto p = with({assign(a, no()), assign(b, no()), assign(c, no()), at_end(b)});
  struct Run {
    didoror::DIdororPlanner search;
    std::vector<std::unique_ptr<didoror::SearchState>> kept;
  };
  auto successor = [&](Run& run, didoror::SearchState* from, const char* name) {
    ExpressionEvaluator evaluator(env, run.search.state_variables(), *from);
    run.kept.emplace_back(run.search.apply(named(run.search, name), from, evaluator));
    return run.kept.back().get();
  };
  auto start = [&](std::size_t width) {
    auto run = std::make_unique<Run>(Run{planner(p, width), {}});
    run->kept.emplace_back(run->search.initial_state());
    return run;
  };

  auto one = start(1);
  didoror::SearchState* s0 = one->kept.front().get();
  EXPECT_EQ(successor(*one, s0, "keep_a"), nullptr);  // a = false came with s0
  EXPECT_NE(successor(*one, s0, "set_a"), nullptr);
  EXPECT_EQ(successor(*one, s0, "set_a"), nullptr);  // a = true is registered now

  env.configuration.set_value("iw-disable-tuple-computation-in-initial-states", true);
  auto bare = start(1);
  s0 = bare->kept.front().get();
  EXPECT_NE(successor(*bare, s0, "keep_a"), nullptr);
  EXPECT_EQ(successor(*bare, s0, "keep_a"), nullptr);
  env.configuration.set_value("iw-disable-tuple-computation-in-initial-states", false);

  auto two = start(2);
  s0 = two->kept.front().get();
  didoror::SearchState* with_a = successor(*two, s0, "set_a");
  ASSERT_NE(with_a, nullptr);                            // (a true, b false)
  EXPECT_NE(successor(*two, with_a, "set_b"), nullptr);  // (a true, b true)
  didoror::SearchState* with_b = successor(*two, s0, "set_b");
  ASSERT_NE(with_b, nullptr);                             // (a false, b true)
  EXPECT_EQ(successor(*two, with_b, "set_a"), nullptr);   // (a true, b true) again
  EXPECT_EQ(successor(*two, with_a, "keep_a"), nullptr);  // (a false, b false) came with s0

  // Width 3: the assigned variable first, in the middle or last of the triple.
  auto three = start(3);
  s0 = three->kept.front().get();
  for (const char* keep : {"keep_a", "keep_b", "keep_c"}) {
    EXPECT_EQ(successor(*three, s0, keep), nullptr) << keep;  // the one triple of s0
  }
  didoror::SearchState* with_c = successor(*three, s0, "set_c");
  ASSERT_NE(with_c, nullptr);
  EXPECT_EQ(successor(*three, with_c, "keep_a"), nullptr);  // (a, b false, c true) again
  EXPECT_EQ(successor(*three, with_c, "keep_b"), nullptr);
  EXPECT_NE(successor(*three, with_c, "set_b"), nullptr);
}

// A fluent without an initial value has no slot: reading or writing it is
// the evaluator's error, never a silent false.
TEST_F(BestFirstTest, FluentsWithoutSlotAreRefusedWhenUsed) {
  Node* g = boolean_fluent("g");
  Node* loose = boolean_fluent("loose");
  action("reads", {duration(), at_start(loose), set_true(g)});
  action("writes", {duration(), set_true(loose)});
  auto search = planner(with({assign(g, no()), at_end(g)}));
  std::unique_ptr<didoror::SearchState> s0(search.initial_state());
  for (const char* name : {"reads", "writes"}) {
    ExpressionEvaluator evaluator(env, search.state_variables(), *s0);
    EXPECT_EQ(error_text([&] { delete search.apply(named(search, name), s0.get(), evaluator); }),
              "InternalError: Found an unexpected fluent: " + printed(loose))
        << name;
  }
}

TEST_F(BestFirstTest, NoveltyWidthIsClampedToTheStateVariables) {
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  action("set_a", {duration(), set_true(a)});
  auto search = planner(with({assign(a, no()), assign(b, no()), at_end(a)}), 5);
  std::unique_ptr<didoror::SearchState> s(search.initial_state());
  // The initial state registered the whole-state tuple already.
  EXPECT_FALSE(search.add_all_tuple_combinations(s.get(), 5, 0, nullptr));
  s->override_value(search.state_variables(), a, yes());
  EXPECT_TRUE(search.add_all_tuple_combinations(s.get(), 5, 0, nullptr));
}

// Heuristics that keep data per state (landmark counting) file it under the
// state's identity() and read it back through a child's parent: the parent
// of every evaluated state must have been evaluated under the same identity,
// the initial state included.
TEST_F(BestFirstTest, EveryEvaluatedParentWasEvaluatedUnderItsIdentity) {
  Node* a = boolean_fluent("a");
  Node* b = boolean_fluent("b");
  Node* c = boolean_fluent("c");
  action("set_a", {duration(), set_true(a)});
  action("set_b", {duration(), at_start(a), set_true(b)});
  action("set_c", {duration(), at_start(b), set_true(c)});
  action("clear_a", {duration(), at_end(assign(a, no()))});
  auto p = with(
      {at_start(assign(a, no())), at_start(assign(b, no())), at_start(assign(c, no())), at_end(c)});
  std::set<std::uintptr_t> evaluated;
  std::size_t children = 0, orphans = 0;
  auto score = [&](const SearchState* s, const FluentIndex&) {
    const auto* state = static_cast<const didoror::SearchState*>(s);
    if (state->parent() != nullptr) {
      ++children;
      if (evaluated.count(state->parent()->identity()) == 0) ++orphans;
    }
    evaluated.insert(state->identity());
    return 0.0;
  };
  didoror::DIdororPlanner search(env, p, 0, score);
  auto plan = search.solve();
  ASSERT_NE(plan, nullptr);
  EXPECT_GT(children, 3u);
  EXPECT_EQ(orphans, 0u);
  const ValidationResult verdict =
      TTValidator(env, p).validate(std::make_shared<TimeTriggeredPlan>(plan));
  EXPECT_TRUE(verdict.valid) << verdict.violation;
}

// The progress lines show the heuristic's value of the state at every
// weight, also at 0, where a state's f is its g alone. Ten lamps lit one at
// a time, scored 1.5 per lamp unlit: ordered by g alone the search expands a
// thousand states and more, so that a periodic line comes before the last.
TEST_F(BestFirstTest, ProgressLinesShowTheHeuristicValueAtEveryWeight) {
  constexpr int kLamps = 10;
  std::vector<Node*> lamps, statements;
  for (int i = 0; i < kLamps; ++i) {
    lamps.push_back(boolean_fluent("lamp" + std::to_string(i)));
    action("light" + std::to_string(i), {duration(), set_true(lamps.back())});
    statements.push_back(at_start(assign(lamps.back(), no())));
  }
  for (Node* lamp : lamps) statements.push_back(at_end(lamp));
  auto p = with(statements);
  auto unlit = [&](const SearchState* s, const FluentIndex& index) {
    double count = 0;
    for (Node* lamp : lamps) count += s->value(index, lamp) == no() ? 1.5 : 0;
    return count;
  };
  const std::regex line("(Current|Final) depth: (\\d+), .*, H: (\\S+)");
  for (const double weight : {0.0, 1e-300, 0.5, 1.0}) {
    env.configuration.set_value("weight", weight);
    didoror::DIdororPlanner search(env, p, 0, unlit);
    LogCapture log(3);
    const auto plan = search.solve();
    ASSERT_NE(plan, nullptr);
    const ValidationResult verdict =
        TTValidator(env, p).validate(std::make_shared<TimeTriggeredPlan>(plan));
    EXPECT_TRUE(verdict.valid) << verdict.violation;
    const std::string text = log.text();
    std::set<std::string> heads;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line);
         it != std::sregex_iterator(); ++it) {
      heads.insert((*it)[1]);
      std::ostringstream expected;
      expected << 1.5 * (kLamps - std::stoi((*it)[2]));
      EXPECT_EQ((*it)[3], expected.str()) << weight << ": " << it->str();
    }
    EXPECT_EQ(heads.count("Final"), 1u) << weight;
    if (weight == 0.0) {
      EXPECT_EQ(heads.count("Current"), 1u);
    }
  }
}

TEST_F(BestFirstTest, NullCallbackIsRefused) {
  Node* g = boolean_fluent("g");
  action("a", {duration(), set_true(g)});
  auto p = with({assign(g, no()), at_end(g)});
  dravo_problem handle = api::make_problem_handle(p);
  dravo_potplan plan = dravo_do_didoror_planning_with_custom_heuristic(handle, nullptr, nullptr);
  EXPECT_EQ(plan.repr, nullptr);
  EXPECT_STREQ(dravo_get_last_error_message(),
               "InvalidParameterError: A heuristic callback is required");
  dravo_problem_destroy(handle);
}

}  // namespace
}  // namespace dravo::testing
