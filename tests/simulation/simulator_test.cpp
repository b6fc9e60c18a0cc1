// The simulator over the forward temporal planner: part sizes, normalisation,
// stepping through the successor cache, episode end, rewards and the action
// tests. Every episode that reaches a goal is also replayed as a plan and
// validated.

#include "simulation/rl_simulator.hpp"

#include <functional>
#include <stdexcept>
#include <utility>

#include "model/constant.hpp"
#include "model/function_value.hpp"
#include "simulation/simulator_test_support.hpp"

namespace dravo::testing {
namespace {

TEST_F(SimulatorTest, PartSizes) {
  auto p = p1();
  // With no parts asked for, the state vector is empty.
  EXPECT_EQ(simulator(p, {})->get_state_size(), 0u);
  auto s = simulator(p, {});
  EXPECT_TRUE(s->get_state_as_float_vec(s->initial_state().get()).empty());

  Parts timing;
  // The heuristic and makespan parts add two values, makespan first.
  timing.heuristic = timing.makespan = true;
  auto t = simulator(p, timing);
  EXPECT_EQ(t->get_state_size(), 2u);
  auto first = t->initial_state();
  // Index 0 opens a; on the opened state, index 0 moves a on to its end.
  auto opened = t->step(first, 0, false);
  ASSERT_NE(opened, nullptr);
  auto ended = t->step(opened, 0, false);
  ASSERT_NE(ended, nullptr);
  auto vec = t->get_state_as_float_vec(ended.get());
  ASSERT_EQ(vec.size(), 2u);
  double latest = 0;
  // The makespan is the latest potential in the state's temporal network.
  for (const auto& [id, time] : ended->tn.potentials) latest = std::max(latest, time);
  EXPECT_GE(latest, 5.0) << "a lasts 5";
  EXPECT_FLOAT_EQ(vec[0], static_cast<float>(latest)) << "makespan first";
  EXPECT_FLOAT_EQ(vec[1], static_cast<float>(ended->f(0)));

  Parts all;
  // Every list part except constants, heuristic and makespan.
  all.fluents = all.actions = all.is_applicable = all.was_applied = all.will_be_applicable =
      all.goals = all.tn = true;
  auto full = simulator(p, all);
  // P1's one action plus the goal list; the goal-list entry stays even when there are no actions,
  // as shown below.
  EXPECT_EQ(full->actions_number(), 2u);
  EXPECT_EQ(full->is_applicable_number(), 1u);
  EXPECT_EQ(full->will_be_applicable_number(), 1u);
  EXPECT_EQ(full->fluents_number(), 1u);
  EXPECT_EQ(full->goals_number(), 1u);
  // Fluents 1, actions 2, is-applicable 1, was-applied 1, will-be-applicable 1 and goals 1, then
  // the temporal network block.
  EXPECT_EQ(full->get_state_size(), 1u + 2u + 1u + 1u + 1u + 1u + full->tn_vec_size());
  EXPECT_EQ(full->get_state_as_float_vec(full->initial_state().get()).size(),
            full->get_state_size());

  // A problem with no actions, fluents or statements: only the actions part keeps an entry, the
  // goal list's, and it reads 0.
  auto none = simulator(problem({}, {}, {}, {}), all);
  EXPECT_EQ(none->actions_number(), 1u);
  EXPECT_EQ(none->is_applicable_number(), 0u);
  EXPECT_EQ(none->was_applied_number(), 0u);
  EXPECT_EQ(none->will_be_applicable_number(), 0u);
  EXPECT_EQ(none->tn_vec_size(), 0u);
  EXPECT_EQ(none->get_state_as_float_vec(none->initial_state().get()), std::vector<float>{0.0f})
      << "no problem-level list";
}

// The planners leave out the atoms that are false at the start and that no
// ground action reads: here road(l1, l1), road(l2, l1) and road(l2, l2), once
// drive(l1, l1), drive(l2, l1) and drive(l2, l2) are pruned. The simulator's
// states, which its caller reads, keep every atom.
TEST_F(SimulatorTest, StatesKeepTheAtomsNothingReads) {
  // Two locations give four road atoms and two here atoms.
  auto loc = mf.make_user_type("loc");
  auto l1 = mf.make_instance("l1", loc), l2 = mf.make_instance("l2", loc);
  types = {loc};
  objects = {l1, l2};
  auto road = mf.make_fluent("road", mf.make_boolean_type(), {},
                             {parameter("a", loc), parameter("b", loc)});
  auto here = mf.make_fluent("here", mf.make_boolean_type(), {}, {parameter("l", loc)});
  auto road_of = [&](Node* a, Node* b) { return ef.make_fluent_reference(road, {a, b}); };
  auto here_at = [&](Node* l) { return ef.make_fluent_reference(here, {l}); };
  auto from = parameter("from", loc), to = parameter("to", loc);
  // drive lasts 1, needs road(from, to) at its start and sets here(to) at its end.
  auto drive = mf.make_action(
      "drive", {}, false, {from, to},
      {ef.make_equals(ef.make_duration_anchor(), number(1)), at_start(road_of(ref(from), ref(to))),
       at_end(assign(here_at(ref(to)), truth(true)))},
      {});
  // Only road(l1, l2) starts true, and the goal is here(l2).
  std::vector<Node*> statements{at_start(assign(road_of(ref(l1), ref(l2)), truth(true))),
                                at_end(here_at(ref(l2)))};
  // Every other atom is set false at the start, so the planners can drop the three road atoms that
  // no remaining drive reads.
  for (Node* false_at_start : {road_of(ref(l1), ref(l1)), road_of(ref(l2), ref(l1)),
                               road_of(ref(l2), ref(l2)), here_at(ref(l1)), here_at(ref(l2))}) {
    statements.push_back(at_start(assign(false_at_start, truth(false))));
  }
  Parts fluents;
  fluents.fluents = true;
  auto sim = simulator(problem({drive}, {road, here}, {}, statements), fluents);
  // All six atoms count, pruned or not.
  EXPECT_EQ(sim->fluents_number(), 6u);
  EXPECT_EQ(sim->get_state_as_float_vec(sim->initial_state().get()).size(), 6u);
}

TEST_F(SimulatorTest, NormalisedFluentsGoalsAndConstants) {
  auto object = mf.make_user_type("Obj");
  types.push_back(object);
  for (const char* name : {"o1", "o2", "o3", "o4"})
    objects.push_back(mf.make_instance(name, object));
  auto n_fluent = mf.make_fluent("n", mf.make_integer_type(integer(2), integer(6)), {}, {});
  auto o_fluent = mf.make_fluent("o", object, {}, {});
  auto b_fluent = mf.make_fluent("b", mf.make_boolean_type(), {}, {});
  Node* n = ef.make_fluent_reference(n_fluent, {});
  Node* o = ef.make_fluent_reference(o_fluent, {});
  Node* b = ef.make_fluent_reference(b_fluent, {});
  // c(true) = 4, c(false) = 6 over [2, 6]; k without parameters = 1 over [0, 4].
  auto param = parameter("x", mf.make_boolean_type());
  auto c_value = std::make_shared<model::FunctionValueImpl>();
  c_value->add_assignment({truth(true)}, number(4));
  c_value->add_assignment({truth(false)}, number(6));
  // c takes one boolean parameter, and its two assignments give the ground constants c(true) and
  // c(false).
  auto c = mf.make_constant("c", mf.make_integer_type(integer(2), integer(6)), {}, {param},
                            {{"", c_value}});
  auto k = mf.make_constant("k", mf.make_integer_type(integer(0), integer(4)), {}, {},
                            {{"", std::make_shared<model::FunctionValueImpl>(number(1))}});
  auto p =
      problem({}, {n_fluent, o_fluent, b_fluent}, {c, k},
              {at_start(assign(n, number(3))), at_start(assign(o, ref(objects[2]))),
               at_start(assign(b, truth(true))), at_end(ef.make_equals(n, number(3))), at_end(b)});
  Parts parts;
  parts.fluents = parts.goals = parts.constants = true;
  auto sim = simulator(p, parts);
  auto state = sim->initial_state();
  ASSERT_NE(state, nullptr);
  auto vec = sim->get_state_as_float_vec(state.get());

  // A fluent's position in the fluents part equals its goal index, so the same index finds its
  // value ahead of the goals.
  EXPECT_FLOAT_EQ(vec[sim->get_goal_index("n")], 0.25f);
  EXPECT_FLOAT_EQ(vec[sim->get_goal_index("o")], 0.5f);
  EXPECT_FLOAT_EQ(vec[sim->get_goal_index("b")], 1.0f);
  // The goals part starts after the fluents and the constants.
  const std::size_t goals_at = sim->fluents_number() + sim->constants_number();
  // The goal n = 3 reads as the normalised 3, which is 0.25.
  EXPECT_FLOAT_EQ(vec[goals_at + sim->get_goal_index("n")], 0.25f);
  EXPECT_FLOAT_EQ(vec[goals_at + sim->get_goal_index("b")], -1.0f) << "a bare goal is no end goal";

  // Constant indexes count within one constant's ground applications, so k's index is 0, like
  // c(true)'s.
  EXPECT_EQ(sim->get_constant_index("c(true)"), 0u);
  EXPECT_EQ(sim->get_constant_index("c(false)"), 1u);
  EXPECT_EQ(sim->get_constant_index("k"), 0u);
  // All constants in order: c(true) gives (4 - 2) / 4 = 0.5, c(false) gives 1, and k gives 1 / 4 =
  // 0.25.
  EXPECT_EQ(sim->constant_values, (std::vector<float>{0.5f, 1.0f, 0.25f}));

  // Returns the text of an InternalError, or "no error" if the call returns; any other exception
  // passes through.
  auto message_of = [](auto call) {
    try {
      call();
    } catch (const InternalError& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_NE(
      message_of([&] { sim->get_goal_index("nosuch"); }).find("Found an unknown fluent: nosuch"),
      std::string::npos);
  // Without the constants part, constant names are unknown as well.
  auto no_constants = simulator(p, {});
  EXPECT_NE(message_of([&] {
              no_constants->get_constant_index("k");
            }).find("Found an unknown constant: k"),
            std::string::npos);
}

// integer[5, 3] holds no value: a fluent or constant over it has no ground
// application (the count used to wrap around through a negative size).
TEST_F(SimulatorTest, EmptyIntegerRangeHasNoGroundApplications) {
  auto empty = mf.make_integer_type(integer(5), integer(3));
  auto g_fluent = mf.make_fluent("g", mf.make_boolean_type(), {}, {});
  auto f_fluent = mf.make_fluent("f", mf.make_boolean_type(), {}, {parameter("x", empty)});
  auto c = mf.make_constant("c", mf.make_integer_type(integer(0), integer(4)), {},
                            {parameter("y", empty)},
                            {{"", std::make_shared<model::FunctionValueImpl>()}});
  Node* g = ef.make_fluent_reference(g_fluent, {});
  auto p = problem({}, {g_fluent, f_fluent}, {c}, {at_start(assign(g, truth(false)))});
  Parts parts;
  parts.fluents = parts.constants = true;
  auto sim = simulator(p, parts);
  // Only g counts, because f over the empty range adds nothing.
  EXPECT_EQ(sim->fluents_number(), 1u);
  // c has no ground application, for the same reason.
  EXPECT_EQ(sim->constants_number(), 0u);
  EXPECT_EQ(sim->get_state_size(), 1u);
}

TEST_F(SimulatorTest, TemporalNetworkBlockOfAnAction) {
  auto flag = mf.make_fluent("p", mf.make_boolean_type(), {}, {});
  auto e = mf.make_fluent("e", mf.make_boolean_type(), {}, {});
  Node* p = ef.make_fluent_reference(flag, {});
  Node* done = ef.make_fluent_reference(e, {});
  // p must hold over all of act, from its start to its end.
  Node* over_all = ef.make_temporal_expression(
      ef.make_closed_interval(ef.make_start_anchor(), ef.make_end_anchor()), p);
  auto act = mf.make_action("act", {}, false, {},
                            {ef.make_equals(ef.make_duration_anchor(), number(5)), over_all,
                             at_start(assign(p, truth(true))), at_end(assign(done, truth(true)))},
                            {});
  auto other = mf.make_action("b", {}, false, {},
                              {ef.make_equals(ef.make_duration_anchor(), number(1))}, {});
  auto problem_p =
      problem({act, other}, {flag, e}, {},
              {at_start(assign(p, truth(false))), at_start(assign(done, truth(false)))});
  Parts parts;
  parts.tn = true;
  auto sim = simulator(problem_p, parts);
  // Blocks follow action_list order, and act's block has 5 entries.
  EXPECT_EQ(sim->tn_offsets.at(sim->action_list[0]), 0u);
  EXPECT_EQ(sim->tn_offsets.at(sim->action_list[1]), 5u) << "1 + 2 effects + 2 for the interval";
  // b's block has one entry and ends the vector at 6.
  EXPECT_EQ(sim->tn_vec_size(), 6u);
  auto first = sim->initial_state();
  // Nothing is running at the start, so every entry is 0.
  EXPECT_EQ(sim->tn_representation(first.get()), std::vector<float>(6, 0.0f));
}

TEST_F(SimulatorTest, EpisodeOnP1) {
  auto p = p1();
  Parts parts;
  parts.fluents = parts.actions = true;
  auto sim = simulator(p, parts);
  auto first = sim->initial_state();
  ASSERT_NE(first, nullptr);
  auto vec = [&](const SimStatePtr& s) { return sim->get_state_as_float_vec(s.get()); };
  // One fluent value, then the two entries of the actions part.
  EXPECT_EQ(vec(first), (std::vector<float>{0, 1, 0}));
  EXPECT_FALSE(sim->is_running(first, 0));
  EXPECT_TRUE(sim->is_applicable(first, 0));
  EXPECT_FALSE(sim->is_never_applicable(0));

  // The goal list cannot come first: the successor is pruned.
  EXPECT_EQ(sim->step(first, 1, true), nullptr);
  // Index 2 goes past the actions; the std::out_of_range text is the one libstdc++'s vector::at
  // gives for position 1 in a vector of one.
  try {
    sim->step(first, 2, true);
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(),
                 "vector::_M_range_check: __n (which is 1) >= this->size() (which is 1)");
  }

  // Opens a; index 0 on the opened state then moves that running instance on.
  auto opened = sim->step(first, 0, true);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(vec(opened), (std::vector<float>{0, 1, 1}));
  EXPECT_TRUE(sim->is_running(opened, 0));
  auto ended = sim->step(opened, 0, true);  // advances the running instance
  ASSERT_NE(ended, nullptr);
  EXPECT_EQ(vec(ended), (std::vector<float>{1, 1, 0}));
  EXPECT_FALSE(sim->done(ended));
  // Index 1 is the goal list, which applies once a has ended.
  auto goal = sim->step(ended, 1, true);
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(vec(goal), (std::vector<float>{1, 0, 0}));
  EXPECT_TRUE(RLSimulator::is_goal(*goal));
  EXPECT_TRUE(sim->done(goal));
  // Reaching the goal earns a reward of 1.
  EXPECT_EQ(sim->reward(ended, goal), 1.0);
  expect_valid_goal(*sim, p, goal);

  // A max plan size of 0 ends the episode at the first state.
  auto bounded = simulator(p, parts, 0);
  EXPECT_TRUE(bounded->done(bounded->initial_state()));
  EXPECT_TRUE(sim->is_applicable(first, 5));
  EXPECT_TRUE(sim->is_running(first, 5));
  EXPECT_FALSE(sim->is_never_applicable(5));
}

// a needs p at its start, clears p there and sets q at its end; b needs q
// and sets g at its end; c needs r, which nothing sets. The relaxation grows
// until the goal g can hold, and no further.
TEST_F(SimulatorTest, WillBeApplicableReadsTheRelaxationUpToTheGoals) {
  auto declare = [&](const char* name) {
    return mf.make_fluent(name, mf.make_boolean_type(), {}, {});
  };
  auto p_fluent = declare("p"), q_fluent = declare("q"), r_fluent = declare("r"),
       g_fluent = declare("g");
  Node* p = ef.make_fluent_reference(p_fluent, {});
  Node* q = ef.make_fluent_reference(q_fluent, {});
  Node* r = ef.make_fluent_reference(r_fluent, {});
  Node* g = ef.make_fluent_reference(g_fluent, {});
  auto lasting = [&](const char* name, std::vector<Node*> statements) {
    statements.push_back(ef.make_equals(ef.make_duration_anchor(), number(1)));
    return mf.make_action(name, {}, false, {}, statements, {});
  };
  // a reads p and clears it at its start, then sets q at its end; its action_conditions print as
  // "(p)".
  auto a = lasting(
      "a", {at_start(p), at_start(assign(p, truth(false))), at_end(assign(q, truth(true)))});
  auto b = lasting("b", {at_start(q), at_end(assign(g, truth(true)))});
  auto c = lasting("c", {at_start(r), at_end(assign(g, truth(true)))});
  Parts parts;
  // Three is-applicable entries, then three will-be-applicable ones, one per action.
  parts.is_applicable = parts.will_be_applicable = true;

  struct Case {
    bool goal_at_first;
    std::vector<float> first, after_start_effect;
  };
  // is-applicable of a, b, c, then will-be-applicable of a, b, c. After a's
  // start effect p is false for good, but a's pending end still brings q
  // within reach of b. When the goal can hold at once the relaxation stops at
  // the state's own values.
  for (const Case& k : {Case{false, {1, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 1, 0}},
                        Case{true, {1, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0}}}) {
    // g is true at the start only in the second case.
    auto problem_p = problem({a, b, c}, {p_fluent, q_fluent, r_fluent, g_fluent}, {},
                             {at_start(assign(p, truth(true))), at_start(assign(q, truth(false))),
                              at_start(assign(r, truth(false))),
                              at_start(assign(g, truth(k.goal_at_first))), at_end(g)});
    auto sim = simulator(problem_p, parts);
    // One will-be-applicable entry each for a, b and c.
    EXPECT_EQ(sim->will_be_applicable_number(), 3u);
    EXPECT_EQ(printed(sim->action_conditions.at(sim->action_list[0])), "(p)");
    auto first = sim->initial_state();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sim->get_state_as_float_vec(first.get()), k.first) << k.goal_at_first;
    // Opening a, then its start effect (the next event of its todo list).
    auto opened = sim->step(first, 0, true);
    ASSERT_NE(opened, nullptr);
    // Index 0 on the opened state applies a's start effect.
    auto started = sim->step(opened, 0, true);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(sim->get_state_as_float_vec(started.get()), k.after_start_effect) << k.goal_at_first;
  }
}

TEST_F(SimulatorTest, SubgoalRewards) {
  auto x_fluent = mf.make_fluent("x", mf.make_boolean_type(), {}, {});
  auto y_fluent = mf.make_fluent("y", mf.make_boolean_type(), {}, {});
  Node* x = ef.make_fluent_reference(x_fluent, {});
  Node* y = ef.make_fluent_reference(y_fluent, {});
  // sx lasts 1 and sets x at its end; y never becomes true, so x_set reaches one of the two goals
  // and is not a goal state.
  auto sx = mf.make_action(
      "sx", {}, false, {},
      {ef.make_equals(ef.make_duration_anchor(), number(1)), at_end(assign(x, truth(true)))}, {});
  auto p =
      problem({sx}, {x_fluent, y_fluent}, {},
              {at_start(assign(x, truth(false))), at_start(assign(y, truth(false))),
               at_end(ef.make_equals(x, truth(true))), at_end(ef.make_equals(y, truth(true)))});
  auto sim = simulator(p, {});
  auto first = sim->initial_state();
  auto opened = sim->step(first, 0, true);
  ASSERT_NE(opened, nullptr);
  auto x_set = sim->step(opened, 0, true);
  ASSERT_NE(x_set, nullptr);
  ASSERT_FALSE(RLSimulator::is_goal(*x_set));

  // mode is the subgoals-reward value; first and again are the rewards for moving into x_set
  // twice, and unchanged is the reward for staying there.
  struct Case {
    long mode;
    double first, again, unchanged;
  };
  // Mode 0 gives nothing; 1 rewards a subgoal the first time in an episode; 2 rewards it each time
  // it becomes true; 3 rewards it whenever it holds, even when unchanged; 7 gives nothing. Each
  // reward is 5e-06, for the one subgoal reached.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 5e-06, 0, 0}, Case{2, 5e-06, 5e-06, 0},
                        Case{3, 5e-06, 5e-06, 5e-06}, Case{7, 0, 0, 0}}) {
    env.configuration.set_value("subgoals-reward", c.mode);
    // reset starts a new episode and clears which subgoals were already counted.
    sim->reset();
    EXPECT_DOUBLE_EQ(sim->reward(opened, x_set), c.first) << c.mode;
    EXPECT_DOUBLE_EQ(sim->reward(opened, x_set), c.again) << c.mode;
    EXPECT_DOUBLE_EQ(sim->reward(x_set, x_set), c.unchanged) << c.mode;
  }
  // Set as a long, the type the cases use.
  env.configuration.set_value("subgoals-reward", 1L);
  sim->reset();
  EXPECT_DOUBLE_EQ(sim->reward(opened, x_set), 5e-06) << "counted again after reset";
}

TEST_F(SimulatorTest, SuccessorCacheKeepsTheMostRecentPairs) {
  auto p = p1();
  // Capacity 2: (s,0), (s,1), (s,0) hit, (s,2) evicts (s,1).
  auto sim = simulator(p, {}, 10, 2);
  auto first = sim->initial_state();
  auto s0 = sim->step(first, 0, false);
  (void)sim->step(first, 1, false);
  // Both pairs are cached.
  EXPECT_EQ(sim->successor_cache.size(), 2u);
  EXPECT_EQ(sim->step(first, 0, true), s0) << "a hit, computed once";
  EXPECT_THROW(sim->step(first, 2, false), std::out_of_range);
  // The hit above made (first, 0) the most recent pair, so (first, 1) is the one evicted.
  auto opened = sim->step(s0, 0, false);  // (s0, 0) evicts (first, 1)
  EXPECT_EQ(sim->successor_cache.size(), 2u);
  EXPECT_EQ(sim->successor_cache.positions.count({first, 1}), 0u);
  EXPECT_EQ(sim->successor_cache.positions.count({first, 0}), 1u);
  EXPECT_EQ(sim->step(first, 0, false), s0);

  auto one = simulator(p, {}, 10, 1);
  auto start = one->initial_state();
  // Capacity 1 keeps the pair, so both calls return the same pointer.
  EXPECT_EQ(one->step(start, 0, false), one->step(start, 0, false));
  auto none = simulator(p, {}, 10, 0);
  auto from = none->initial_state();
  // Capacity 0 caches nothing, so each call builds a new state.
  EXPECT_NE(none->step(from, 0, false), none->step(from, 0, false));
}

// Counts the successors the planner scores: one call per uncached step.
class CountingHeuristic : public Heuristic {
 public:
  using Heuristic::Heuristic;
  // Returns 0 for every state, so the count is its only effect.
  double operator()(const dravo::SearchState&) override {
    ++calls;
    return 0;
  }
  int calls = 0;
};

class CountingSimulator : public RLSimulator {
 public:
  using RLSimulator::RLSimulator;
  // Appended after the base class rebuilds the list, so every rebuild keeps the counter last.
  void initialize_heuristic() override {
    RLSimulator::initialize_heuristic();
    heuristics.push_back(counter);
  }
  std::shared_ptr<CountingHeuristic> counter;
};

TEST_F(SimulatorTest, SuccessorCacheSparesThePlanner) {
  auto declare = [&](const char* name) {
    return mf.make_action(name, {}, false, {},
                          {ef.make_equals(ef.make_duration_anchor(), number(1))}, {});
  };
  auto p = problem({declare("a"), declare("b"), declare("c")}, {}, {}, {});
  // The final 2 is the cache capacity that the sequence below relies on.
  auto sim = std::make_shared<CountingSimulator>(env, p, 10, false, false, false, false, false,
                                                 false, false, false, false, false, 2);
  // Set before initial_state, whose heuristic setup appends it.
  sim->counter = std::make_shared<CountingHeuristic>(env);
  auto s = sim->initial_state();
  ASSERT_NE(s, nullptr);
  // A reference, so it follows the counter's calls as they happen.
  const int& calls = sim->counter->calls;
  // Calls made for the initial state itself are left out.
  const int at_start = calls;

  // Each step's planner calls, with capacity 2: (s,0), (s,1), (s,0) hit,
  // (s,2) evicts (s,1), which is then computed again and evicts (s,0).
  const std::vector<std::pair<std::size_t, int>> sequence = {{0, 1}, {1, 1}, {0, 0},
                                                             {2, 1}, {1, 1}, {0, 1}};
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const int before = calls;
    ASSERT_NE(sim->step(s, sequence[i].first, true), nullptr) << i;
    EXPECT_EQ(calls - before, sequence[i].second)
        << "step " << i << " opens action " << sequence[i].first;
  }
  // 1 + 1 + 0 + 1 + 1 + 1: only the hit costs nothing.
  EXPECT_EQ(calls - at_start, 5);
}

// A state holds pointers to its simulator's events: one of another
// simulator, or of one destroyed since, must be refused, not read.
TEST_F(SimulatorTest, StatesOfAnotherSimulatorAreRefused) {
  auto p = p1();
  Parts all;
  // Every part that reads a state's events.
  all.fluents = all.actions = all.is_applicable = all.was_applied = all.goals = all.tn =
      all.heuristic = all.makespan = true;
  auto mine = simulator(p, all);
  auto theirs = simulator(p, all);
  // A state of theirs, valid only while theirs exists.
  auto foreign = theirs->step(theirs->initial_state(), 0, true);
  ASSERT_NE(foreign, nullptr);
  auto own = mine->initial_state();
  theirs.reset();  // the foreign state now points into freed events

  const std::vector<std::pair<const char*, std::function<void(const SimStatePtr&)>>> uses = {
      {"step", [&](const SimStatePtr& s) { mine->step(s, 0, true); }},
      {"todo step", [&](const SimStatePtr& s) { mine->step(s, 1, true); }},
      {"vector", [&](const SimStatePtr& s) { mine->get_state_as_float_vec(s); }},
      {"heuristic", [&](const SimStatePtr& s) { mine->heuristic_value(s); }},
      {"done", [&](const SimStatePtr& s) { mine->done(s); }},
      {"reward into", [&](const SimStatePtr& s) { mine->reward(own, s); }},
      {"reward from", [&](const SimStatePtr& s) { mine->reward(s, own); }},
      {"applicable", [&](const SimStatePtr& s) { mine->is_applicable(s, 0); }},
      {"running", [&](const SimStatePtr& s) { mine->is_running(s, 0); }},
  };
  for (const auto& [name, use] : uses) {
    // A state of the destroyed simulator, a null pointer, and a copy of one of mine; the copy has
    // the same content but is a different object, and it is still refused as another simulator's.
    for (const SimStatePtr& bad :
         {foreign, SimStatePtr(), std::make_shared<tp::ftp::SimState>(*own)}) {
      try {
        use(bad);
        ADD_FAILURE() << name << ": no error";
      } catch (const InvalidParameterError& error) {
        // A null state gets its own message; every other bad state gets the "another simulator"
        // one.
        EXPECT_NE(std::string(error.what()).find(bad ? "another simulator" : "null state"),
                  std::string::npos)
            << name << ": " << error.what();
      }
    }
  }
  // No refused call left a cached successor.
  EXPECT_EQ(mine->successor_cache.size(), 0u) << "nothing cached for a refused state";
  // The same simulator still steps and rewards its own states afterwards.
  auto opened = mine->step(own, 0, true);
  ASSERT_NE(opened, nullptr);
  EXPECT_NO_THROW(mine->reward(own, opened)) << "its own states pass";
}

// A state has room for the scores of the heuristics its episode began with;
// a later initial state may rebuild a longer list, which the planner would
// score past that room.
TEST_F(SimulatorTest, StatesOfAShorterHeuristicListAreNotScoredAgain) {
  auto p = p1();
  auto sim = simulator(p, {});
  // The default heuristic list has one entry, so old and its successor have room for one score.
  auto old = sim->initial_state();
  auto cached = sim->step(old, 0, true);
  // Three heuristics; the next initial_state rebuilds the list.
  env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"hadd", "hff", "hmax"});
  auto fresh = sim->initial_state();

  EXPECT_EQ(sim->step(old, 0, true), cached) << "a cached successor is no new score";
  try {
    // Scoring a successor of cached would need room for three scores.
    sim->step(cached, 0, true);
    ADD_FAILURE() << "no error";
  } catch (const InvalidParameterError& error) {
    EXPECT_NE(std::string(error.what())
                  .find("room for the scores of 1 heuristics, the simulator "
                        "now has 3"),
              std::string::npos)
        << error.what();
  }
  EXPECT_NE(sim->step(cached, 0, false), nullptr) << "nothing to score";
  // fresh was built after the rebuild and has room for three.
  auto opened = sim->step(fresh, 0, true);
  ASSERT_NE(opened, nullptr);
  EXPECT_NE(sim->step(opened, 0, true), nullptr);

  // Back to one heuristic: states with room for three are still accepted.
  env.configuration.set_value("ftp-heuristic", std::vector<std::string>{"blind"});
  sim->initial_state();
  EXPECT_NE(sim->step(opened, 0, false), nullptr);
  EXPECT_NE(sim->step(sim->step(fresh, 0, true), 0, true), nullptr) << "room to spare is fine";
}

// An action without timed effects or conditions leaves an empty todo list
// once opened: stepping that list has nothing to apply.
TEST_F(SimulatorTest, EmptyTodoListGivesNoSuccessor) {
  auto g_fluent = mf.make_fluent("g", mf.make_boolean_type(), {}, {});
  Node* g = ef.make_fluent_reference(g_fluent, {});
  // idle only lasts 1, with no conditions or effects at either end.
  auto idle = mf.make_action("idle", {}, false, {},
                             {ef.make_equals(ef.make_duration_anchor(), number(1))}, {});
  auto p = problem({idle}, {g_fluent}, {}, {at_start(assign(g, truth(false))), at_end(g)});
  Parts parts;
  parts.fluents = parts.actions = true;
  auto sim = simulator(p, parts);
  auto opened = sim->step(sim->initial_state(), 0, true);
  ASSERT_NE(opened, nullptr);
  ASSERT_EQ(opened->todo.size(), 2u);
  const std::size_t empty = opened->todo[0].empty() ? 0 : 1;
  ASSERT_TRUE(opened->todo[empty].empty());
  EXPECT_EQ(sim->step(opened, 1 + empty, true), nullptr);
  EXPECT_EQ(sim->step(opened, 1 + empty, true), nullptr) << "cached";
}

}  // namespace
}  // namespace dravo::testing
