// Actions with statements inside them become chains of segments and
// connectors; plans of the chains map back to one step per execution.

#include <map>
#include <sstream>
#include <string>

#include "compilers/compilers_test_support.hpp"
#include "compilers/intermediate_effects_compiler.hpp"
#include "compilers/problem_shape.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/problem_instance.hpp"
#include "model/simulated_effect.hpp"
#include "model/user_type.hpp"
#include "parsers/problem_files.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"

namespace dravo::testing {
namespace {

class IntermediateEffectsTest : public CompilerTest {
 protected:
  using Compiler = model::IntermediateEffectsCompiler;

  // Wraps body in a point interval at start + offset; at_offset(3, set(p, true)) is an effect at
  // start + 3, the kind of inner statement that makes the compiler split an action.
  Node* at_offset(long offset, Node* body) {
    Node* time = ef.make_plus(ef.make_start_anchor(), number(offset));
    return ef.make_temporal_expression(ef.make_point_interval(time), body);
  }
  // An untimed assignment to the duration anchor, as the inputs here use to fix an action's
  // length.
  Node* duration_is(Node* value) { return ef.make_assign(ef.make_duration_anchor(), value); }
  // Assigns a Boolean constant to the fluent, called with no arguments, since every fluent these
  // helpers build has no parameters.
  Node* set(const std::shared_ptr<model::FluentImpl>& f, bool value) {
    return ef.make_assign(ef.make_fluent_reference(f, {}), ef.make_boolean_constant(value));
  }
  std::shared_ptr<model::FluentImpl> boolean_fluent(const std::string& name) {
    return mf.make_fluent(name, mf.make_boolean_type(), {}, {});
  }
  // The action a(), of the given body, alone in a problem with fluents p, q.
  ProblemPtr single_action(const std::vector<Node*>& body, const std::string& name = "a") {
    return problem({mf.make_action(name, {}, false, {}, body, {})}, {p, q}, {}, {});
  }
  // std::map iterates its keys in sorted order, and each name is followed by one space, so every
  // expected list below is alphabetical and ends with a trailing space.
  static std::string names(const std::map<std::string, std::shared_ptr<model::ActionImpl>>& map) {
    std::string result;
    for (const auto& [name, action] : map) result += name + " ";
    return result;
  }
  // Prints the statements in the order action->expressions yields them, each followed by "; ", so
  // expected bodies depend on that order as well as on the text.
  static std::string body(const std::shared_ptr<model::ActionImpl>& action) {
    std::string result;
    for (Node* statement : action->expressions) {
      std::ostringstream out;
      out << print_expression(statement);
      result += out.str() + "; ";
    }
    return result;
  }

  // p and q are built anew for each test, and single_action declares both as the problem's
  // fluents.
  std::shared_ptr<model::FluentImpl> p = boolean_fluent("p");
  std::shared_ptr<model::FluentImpl> q = boolean_fluent("q");
};

class WorkedExample : public IntermediateEffectsTest {
 protected:
  // Members are initialised in declaration order, and input is declared before compiler, so the
  // file is parsed before the compiler receives it; the compiler is built with an epsilon of
  // 1/100.
  WorkedExample() : input(parse_anml_file(env, fixture())), compiler(input, rational(1, 100)) {}
  static std::string fixture() {
    return std::string(DRAVO_FIXTURES_DIR) + "/compilers/intermediate_effects.anml";
  }
  // Parses against the compiler's output problem, so step names such as move_s and move_c resolve
  // to the generated actions.
  std::shared_ptr<Plan> read_plan(const std::string& text) {
    std::istringstream in(text);
    return TTPParser(env, compiler.get_problem()).parse(in);
  }

  ProblemPtr input;
  Compiler compiler;
};

TEST_F(WorkedExample, MoveBecomesFourSegmentsAndThreeConnectors) {
  auto output = compiler.get_problem();
  // Four segments (move_s, move_e, move_e1, move_e2) joined by three connectors (move_c, move_c1,
  // move_c2), one connector per split point.
  EXPECT_EQ(names(output->actions), "move_c move_c1 move_c2 move_e move_e1 move_e2 move_s ");
  std::string fluents;
  for (const auto& [name, fluent] : output->fluents) {
    fluents += name + "/" + std::to_string(fluent->arity()) + " ";
  }
  // Each connector adds three hand-over fluents (f_s, f_c, f_e with the same suffix), nine in all,
  // each taking the robot as its one argument like the input's own fluents.
  EXPECT_EQ(fluents,
            "busy/1 f_c/1 f_c1/1 f_c2/1 f_e/1 f_e1/1 f_e2/1 f_s/1 f_s1/1 f_s2/1 half/1 ok/1 ");
  // The problem-level statements equal the input's, while the parameterless chains below gain one
  // initial assignment per hand-over fluent.
  EXPECT_EQ(output->expressions, input->expressions);

  // Statements in node order; (all) is (start, end) and [all] is [start, end].
  const std::map<std::string, std::string> bodies = {
      {"move_s",
       "[end] (f_s(r) := true); [end] f_c(r); (duration := 2.0); [start] (busy(r) := true); "},
      {"move_e",
       "[start] (f_e(r) := true); [start] f_c(r); (duration := 2.0); [end] (f_s1(r) := true); "
       "[end] f_c1(r); [all] ok(r); "},
      {"move_e1",
       "(duration := 2.0); [start] (f_e1(r) := true); [start] f_c1(r); [start] (half(r) := true); "
       "[end] (f_s2(r) := true); [end] f_c2(r); [all] ok(r); "},
      {"move_e2",
       "[start] (f_e2(r) := true); [start] f_c2(r); (duration := 4.0); [end] (busy(r) := false); "},
      {"move_c",
       "(duration := 1/50); [start] (f_c(r) := true); [end] (f_s(r) := false); "
       "[end] (f_c(r) := false); [end] (f_e(r) := false); (all) f_c(r); "
       "[end] (f_s(r) and f_e(r)); "},
  };
  // Only the listed bodies are compared; move_c1 and move_c2 are not checked here, and the
  // streamed name labels any failure.
  for (const auto& [name, expected] : bodies) {
    EXPECT_EQ(body(output->actions.at(name)), expected) << name;
  }
}

TEST_F(WorkedExample, OneExecutionMapsBackToOneStep) {
  auto plan = read_plan(
      "0: move_s(r1) [2]\n1.99: move_c(r1) [0.02]\n2: move_e(r1) [2]\n"
      "3.99: move_c1(r1) [0.02]\n4: move_e1(r1) [2]\n5.99: move_c2(r1) [0.02]\n"
      "6: move_e2(r1) [4]\n");
  auto back = compiler.map_back(plan);
  // The merged step starts where move_s starts and lasts the sum of the segment durations, 2 + 2 +
  // 2 + 4 = 10.
  EXPECT_EQ(text_of(*back), "0: move(r1) [10]\n");
  // Steps are keyed by their rational start time, each key holding a vector of steps.
  auto step = std::static_pointer_cast<TimeTriggeredPlan>(back)->steps.at(rational(0)).at(0);
  // The mapped step refers to the input's own action object, not to a generated segment.
  EXPECT_EQ(step->action, input->actions.at("move"));
  EXPECT_EQ(step->parameters,
            std::vector<Node*>{ef.make_instance_reference(input->instances_by_name.at("r1"))});

  // A plan whose only step is a middle segment has no move_s to open the execution, so mapping it
  // back fails.
  auto orphan = read_plan("2: move_e(r1) [2]\n");
  EXPECT_EQ(error_text([&] { compiler.map_back(orphan); }),
            "InternalError: Found a step that continues an execution of move that no earlier "
            "step starts");
}

TEST_F(WorkedExample, PartialOrderPlanKeepsOutsidePrecedencesOnTheMergedStep) {
  auto output = compiler.get_problem();
  Node* r1 = ef.make_instance_reference(input->instances_by_name.at("r1"));
  auto plan = std::make_shared<POTPlan>(env);
  auto step = [&](const std::string& name) {
    return plan->add_step(rational(0), output->actions.at(name), {r1}, rational(1), nullptr,
                          nullptr);
  };
  // Two executions one after the other; the second one's segments come
  // between the first one's in the step numbering.
  auto first = step("move_s");
  auto c = step("move_c");
  auto e = step("move_e");
  auto second = step("move_s");
  auto rest = step("move_e2");
  // Precedences between steps of one execution, including the self-loop on e, must not survive the
  // merge; only the link that crosses between the two executions remains.
  plan->add_precedence(first, c);
  plan->add_precedence(c, e);
  plan->add_precedence(e, e);
  plan->add_precedence(e, second);
  plan->add_precedence(second, rest);

  auto back = std::static_pointer_cast<POTPlan>(compiler.map_back(plan));
  // The five steps merge into two executions of move.
  ASSERT_EQ(back->size(), 2u);
  auto steps = back->steps_by_id();
  for (const auto& mapped : steps) {
    EXPECT_EQ(mapped->action, input->actions.at("move"));
    // Every step was added with duration 1, yet each merged step lasts 10.
    EXPECT_EQ(mapped->duration, rational(10));
  }
  // Exactly one precedence, from the first execution to the second.
  std::size_t precedences = 0;
  for (const auto& mapped : steps) {
    for (const auto& before : back->get_predecessors(mapped)) {
      // No merged step may precede itself after the internal links are dropped.
      EXPECT_NE(before, mapped);
      ++precedences;
    }
  }
  EXPECT_EQ(precedences, 1u);
}

TEST_F(WorkedExample, PostConditionsLoseTheHandOverFluents) {
  auto output = compiler.get_problem();
  Node* r1 = ef.make_instance_reference(input->instances_by_name.at("r1"));
  Node* yes = ef.make_boolean_constant(true);
  // f_s is generated by the compiler, so a mapped-back plan must not mention it; busy belongs to
  // the input and must stay.
  Node* handover = ef.make_equals(ef.make_fluent_reference(output->fluents.at("f_s"), {r1}), yes);
  Node* busy = ef.make_equals(ef.make_fluent_reference(output->fluents.at("busy"), {r1}), yes);

  // Builds a one-step plan of move_s with the given post-condition, maps it back and returns the
  // mapped step's post-condition.
  auto post_condition_of = [&](Node* post_condition) {
    auto plan = std::make_shared<TimeTriggeredPlan>(env);
    plan->add_step(std::make_shared<TimeTriggeredStep>(rational(0), output->actions.at("move_s"),
                                                       std::vector<Node*>{r1}, rational(2),
                                                       post_condition, nullptr));
    auto back = std::static_pointer_cast<TimeTriggeredPlan>(compiler.map_back(plan));
    return back->steps.at(rational(0)).at(0)->post_condition;
  };
  // The hand-over conjunct is removed and the rest stays inside a conjunction.
  EXPECT_EQ(post_condition_of(ef.make_and(handover, busy)), ef.make_and(std::vector<Node*>{busy}));
  // A conjunction holding only hand-over conjuncts becomes an empty conjunction rather than a null
  // pointer.
  EXPECT_EQ(post_condition_of(ef.make_and(std::vector<Node*>{handover})),
            ef.make_and(std::vector<Node*>{}));
  // A missing post-condition stays missing.
  EXPECT_EQ(post_condition_of(nullptr), nullptr);
}

TEST_F(IntermediateEffectsTest, ConnectorsLastTwoEpsilons) {
  auto input = single_action({duration_is(number(5)), at_offset(3, set(p, true))});
  // With epsilon 1/2 the connector lasts 2 × 1/2 = 1.0, matching the 1/50 connectors of the worked
  // example at epsilon 1/100.
  Compiler compiler(input, rational(1, 2));
  auto output = compiler.get_problem();
  EXPECT_EQ(names(output->actions), "a_c a_e a_s ");
  // "(duration := 1.0);" is 18 characters, so this checks that the connector's first statement is
  // its duration.
  EXPECT_EQ(body(output->actions.at("a_c")).substr(0, 18), "(duration := 1.0);");
  // The effect at start + 3 of a 5-long action splits it into a first segment of 3 and a second
  // segment of 5 − 3 = 2.
  EXPECT_NE(body(output->actions.at("a_s")).find("(duration := 3.0)"), std::string::npos);
  EXPECT_NE(body(output->actions.at("a_e")).find("(duration := 2.0)"), std::string::npos);
  // p and q plus the three hand-over fluents of the single split.
  EXPECT_EQ(output->fluents.size(), 5u);
}

TEST_F(IntermediateEffectsTest, EqualOffsetsShareOneSplitPoint) {
  // With duration 10, end − 8 is the same instant as start + 2.
  Node* end_minus_8 = ef.make_minus(ef.make_end_anchor(), number(8));
  Node* at_rational = ef.make_temporal_expression(
      ef.make_point_interval(
          ef.make_plus(ef.make_start_anchor(), ef.make_rational_constant(rational(2)))),
      set(q, true));
  auto input = single_action({duration_is(number(10)), at_offset(2, set(p, true)), at_rational,
                              ef.make_temporal_expression(ef.make_point_interval(end_minus_8),
                                                          ef.make_fluent_reference(p, {}))});
  Compiler compiler(input, rational(1, 100));
  // An integer offset, a rational offset and an end-anchored point all fall at 2, so there is a
  // single split, giving two segments and one connector.
  EXPECT_EQ(names(compiler.get_problem()->actions), "a_c a_e a_s ");
}

TEST_F(IntermediateEffectsTest, ParameterlessChainsStartWithTheirFluentsFalse) {
  // Split points 2, 4 and 6 give four segments and three connectors, seven actions.
  auto input = single_action({duration_is(number(10)), at_offset(2, set(p, true)),
                              at_offset(4, set(p, false)), at_offset(6, set(q, true))});
  Compiler compiler(input, rational(1, 100));
  auto output = compiler.get_problem();
  EXPECT_EQ(output->actions.size(), 7u);
  std::size_t initial_false = 0;
  for (Node* statement : output->expressions) {
    // rfind with position 0 tests that the printed statement starts with "[start] (f_".
    EXPECT_EQ(printed(statement).rfind("[start] (f_", 0), 0u) << printed(statement);
    // ":= false)" has 9 characters, so its first occurrence must end the text, i.e. every
    // statement sets a hand-over fluent to false.
    EXPECT_EQ(printed(statement).find(":= false)"), printed(statement).size() - 9);
    ++initial_false;
  }
  // One initial false assignment per hand-over fluent: three connectors times three fluents.
  EXPECT_EQ(initial_false, 9u);
}

TEST_F(IntermediateEffectsTest, NewNamesAvoidTheInputsNames) {
  auto a_s = mf.make_action("a_s", {}, false, {}, {}, {});
  auto f_s = boolean_fluent("f_s");
  auto input = problem(
      {mf.make_action("a", {}, false, {}, {duration_is(number(4)), at_offset(1, set(p, true))}, {}),
       a_s},
      {p, q, f_s}, {}, {});
  Compiler compiler(input, rational(1, 100));
  auto output = compiler.get_problem();
  // The input already owns a_s and f_s, so one generated name of each gets the suffix 1 instead of
  // clashing.
  EXPECT_EQ(names(output->actions), "a_c a_e a_s a_s1 ");
  EXPECT_EQ(output->fluents.count("f_s1"), 1u);
  // The input's f_s keeps its name and object identity.
  EXPECT_EQ(output->fluents.at("f_s"), f_s);

  // The counter is shared by all bases and only moves on a clash.
  auto move = mf.make_action("move", {}, false, {}, {}, {});
  auto push = mf.make_action("push", {}, false, {}, {}, {});
  // Each call reserves the name it returns, so repeating a call with the same base and suffix
  // yields a new name.
  Compiler names_only(input, rational(1));
  EXPECT_EQ(names_only.get_action_fresh_name(move, nullptr), "move");
  EXPECT_EQ(names_only.get_action_fresh_name(move, "c"), "move_c");
  EXPECT_EQ(names_only.get_action_fresh_name(move, "c"), "move_c1");
  EXPECT_EQ(names_only.get_action_fresh_name(move, "c"), "move_c2");
  EXPECT_EQ(names_only.get_action_fresh_name(push, "c"), "push_c");
  // After move_c2, the next clash for push_c yields push_c2, not push_c1.
  EXPECT_EQ(names_only.get_action_fresh_name(push, "c"), "push_c2");
}

TEST_F(IntermediateEffectsTest, StatementsReachTheSegmentsTheyCover) {
  Node* whole_open = ef.make_temporal_expression(
      ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor()),
      ef.make_fluent_reference(q, {}));
  Node* timed_duration = ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()),
                                                     duration_is(number(6)));
  Node* untimed = set(q, false);
  auto n = mf.make_fluent("n", mf.make_rational_type(), {}, {});
  Node* bump = ef.make_increase(ef.make_fluent_reference(n, {}), number(1));
  // Split points 2 and 4 on a duration of 6 give three segments of 2 each and two connectors.
  auto input = problem({mf.make_action("a", {}, false, {},
                                       {timed_duration, whole_open, untimed,
                                        at_offset(2, set(p, true)), at_offset(4, bump)},
                                       {})},
                       {p, q, n}, {}, {});
  Compiler compiler(input, rational(1, 100));
  auto output = compiler.get_problem();
  ASSERT_EQ(names(output->actions), "a_c a_c1 a_e a_e1 a_s ");
  const std::map<std::string, std::string> durations = {
      {"a_s", "(duration := 2.0)"}, {"a_e", "(duration := 2.0)"}, {"a_e1", "(duration := 2.0)"}};
  for (const auto& [name, duration] : durations) {
    std::string text = body(output->actions.at(name));
    EXPECT_NE(text.find(duration), std::string::npos) << name << ": " << text;
    // A condition over the open whole interval reaches every segment as an (all) condition.
    EXPECT_NE(text.find("(all) q"), std::string::npos) << name << ": " << text;
    // The duration assigned at start is kept only in untimed form in the segments.
    EXPECT_EQ(text.find("[start] (duration"), std::string::npos) << name << ": " << text;
  }
  // The untimed effect holds at the start of the first segment; the
  // increase happens once, at the start of the segment from 4 on.
  EXPECT_NE(body(output->actions.at("a_s")).find("[start] (q := false)"), std::string::npos);
  std::string increases;
  for (const auto& [name, action] : output->actions) {
    if (body(action).find(":+=") != std::string::npos) increases += name + " ";
  }
  // An increase must happen once, so it is placed in exactly one segment, a_e1, which runs from 4
  // to 6.
  EXPECT_EQ(increases, "a_e1 ");
  EXPECT_NE(body(output->actions.at("a_e1")).find("[start] (n :+= 1)"), std::string::npos);
}

TEST_F(IntermediateEffectsTest, ActionsWithoutInnerStatementsAreCopied) {
  // Effects at end are not inner statements, so this action is not split.
  auto original = mf.make_action("a", {}, false, {parameter("x", mf.make_boolean_type())},
                                 {duration_is(number(3)), at_end(set(p, true))}, {});
  auto input = problem({original}, {p, q}, {}, {});
  Compiler compiler(input, rational(1, 100));
  auto copy = compiler.get_problem()->actions.at("a");
  // The copy is a new action object with new parameter objects, but its statements print the same.
  EXPECT_NE(copy, original);
  EXPECT_NE(copy->parameters().at(0), original->parameters().at(0));
  EXPECT_EQ(body(copy), body(original));

  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  Node* yes = ef.make_boolean_constant(true);
  plan->add_step(std::make_shared<TimeTriggeredStep>(rational(1), copy, std::vector<Node*>{yes},
                                                     rational(3), nullptr, nullptr));
  // A step of the copy maps back to the input action under its name, keeping its time, argument
  // and duration.
  EXPECT_EQ(text_of(*compiler.map_back(plan)), "1: a(true) [3]\n");
}

TEST_F(IntermediateEffectsTest, RefusesWhatItCannotSplit) {
  auto robot = mf.make_user_type("Robot");
  robot->add_fluent(boolean_fluent("charged"));
  auto simulated = std::make_shared<model::SimulatedEffectImpl>();
  Node* end_minus_1 = ef.make_minus(ef.make_end_anchor(), number(1));
  // Each case builds its input lazily, so that problem() sees the fixture's state at the moment
  // the case runs.
  struct Case {
    std::function<ProblemPtr()> input;
    std::string message;
  };
  const std::vector<Case> cases = {
      {[&] {
         // A user type that owns a fluent makes the problem structured; types is cleared again so
         // later cases are built without it.
         types = {robot};
         auto structured = problem({}, {p}, {}, {});
         types.clear();
         return structured;
       },
       "The compile away intermediate effects phase can be only applied to flattened models!"},
      {[&] { return problem({}, {p}, {}, {}, {std::make_shared<model::MinimizeMakespan>()}); },
       "The intermediate effects compiler does not support metrics"},
      {[&] { return problem({mf.make_action("a", {}, false, {}, {}, {simulated})}, {p}, {}, {}); },
       "ICE compiler cannot be applied to problem with simulated effects"},
      {[&] {
         // Two duration assignments are refused even when both give 2.
         return single_action({duration_is(number(2)), at_start(duration_is(number(2)))});
       },
       "Found two different duration assignments for the same action!"},
      {[&] {
         // end − 1 is not constant while the duration is unknown, so the effect cannot be placed
         // on a split point.
         return single_action(
             {ef.make_temporal_expression(ef.make_point_interval(end_minus_1), set(p, true))});
       },
       "The value of the point interval of an intermediate effect must be a constant!"},
      {[&] {
         // The same holds for a bound of an interval condition.
         return single_action({ef.make_temporal_expression(
             ef.make_closed_interval(ef.make_start_anchor(), end_minus_1),
             ef.make_fluent_reference(p, {}))});
       },
       "The value of the bounds interval of an intermediate condition must be a constant!"},
  };
  for (const auto& c : cases) {
    // The compiler is constructed without error; each refusal is raised when get_problem runs.
    Compiler compiler(c.input(), rational(1, 100));
    EXPECT_EQ(error_text([&] { compiler.get_problem(); }), "InternalError: " + c.message);
  }
  Compiler compiler(single_action({}), rational(1, 100));
  // Mapping plans forward is refused.
  EXPECT_EQ(error_text([&] { compiler.map_forward(std::make_shared<TimeTriggeredPlan>(env)); }),
            "InternalError: Not supported!");
}

TEST_F(IntermediateEffectsTest, LogsItsStepsAtDebugLevel) {
  LogCapture log(4);
  Compiler compiler(single_action({}), rational(1, 100));
  compiler.get_problem();
  std::string text = log.text();
  std::vector<std::string> lines = {
      "Intermediate effects compiler started!",
      "--> Re-introduce the top-level types, instances, fluents and constants",
      "--> Re-introduce the actions compiling away the intermediate effects",
      "--> Re-introduce all the expressions", "Intermediate effects compiling completed!"};
  std::size_t from = 0;
  for (const auto& line : lines) {
    // Each search starts where the previous line was found, so the lines must appear in the listed
    // order.
    std::size_t found = text.find("DEBUG: " + line + "\n", from);
    ASSERT_NE(found, std::string::npos) << line;
    from = found;
  }
}

}  // namespace
}  // namespace dravo::testing
