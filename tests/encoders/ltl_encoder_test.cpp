/*
 * Checks the SMV text that the LTL encoder writes for small problems, mostly by searching the
 * printed model for expected fragments with holds() rather than comparing whole texts. Most tests
 * go through the fixture's model_text, which parses the ANML from a scratch file, builds an
 * LtlEncoder and prints the model, and one test pins the full layout of a tiny problem. A second
 * fixture builds problems directly through the model factory to reach refusals that ANML text
 * cannot produce. Errors are compared as the kind-and-message text that error_text returns for the
 * lambda it runs.
 */
#include "encoders/ltl_encoder_test_support.hpp"

#include "core/errors.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/builtin_types.hpp"
#include "model/fluent.hpp"
#include "model/model_factory.hpp"
#include "model/problem_instance.hpp"

namespace dravo::testing {
namespace {

// One boolean fluent, false at the start and required at the end; it is small enough that its
// whole model can be written out in the first test and reused for the repeatability check.
const char* const kP3 = "fluent boolean p;\n[start] p := false;\n[end] p;\n";

TEST_F(LtlEncoderTest, ModelOfASmallProblem) {
  // The VAR section lists the clock t__ and end_of_time__ before the fluent, and the LTLSPEC
  // negates one conjunction of timing rules, initial state with goal, and the frame condition. Any
  // trace that violates the spec therefore satisfies every conjunct. The last conjunct lets p
  // change only on a step into time 0, the time of its only assignment.
  EXPECT_EQ(model_text(kP3),
            "MODULE main\n"
            "VAR\n"
            "  t__ : real;\n"
            "  end_of_time__ : real;\n"
            "  p : boolean;\n"
            "LTLSPEC\n"
            "!(((t__ = f'0/1) & (G (end_of_time__ = next(end_of_time__))) & (end_of_time__ > "
            "f'0/1) & (G ((t__ < end_of_time__) -> (t__ < next(t__)))) & (G ((t__ >= "
            "end_of_time__) -> ((p = next(p)) & (t__ = next(t__))))) & (G ((X (t__ < "
            "end_of_time__)) -> !(p = next(p))))) & ((p = FALSE) & ((end_of_time__ >= "
            "end_of_time__) & (G (((t__ < end_of_time__) & (X (t__ >= end_of_time__))) -> p)) & "
            "(G (((t__ = end_of_time__) & (t__ = f'0/1)) -> p)))) & (G (!(p = next(p)) -> (X "
            "(t__ = f'0/1)))));\n");
}

// Empty conjunctions and disjunctions print as their neutral element, so the
// formula keeps its meaning: no goal is TRUE, no cause is FALSE (never changes).
TEST_F(LtlEncoderTest, MissingGoalsAndCausesKeepTheFormulaWellFormed) {
  // v has no assignment anywhere and there is no goal, so both the goal part and v's cause list
  // are empty.
  const std::string text =
      model_text("fluent boolean p;\nfluent boolean v;\n[start] p := false;\n");
  // The empty goal conjunction prints as TRUE right after the initial state.
  EXPECT_TRUE(holds(text, "((p = FALSE) & TRUE)"));
  // With no cause, v's change implies FALSE, so v can never change.
  EXPECT_TRUE(holds(text, "(G (!(v = next(v)) -> FALSE))"));

  // With no fluents and no actions at all, every generated conjunction and disjunction is empty.
  const std::string none = model_text("");
  // The frozen-time rule after the end keeps only the clock, since there are no fluents to hold.
  EXPECT_TRUE(holds(none, "(G ((t__ >= end_of_time__) -> (t__ = next(t__))))"));
  // The rule that each step before the end must change something becomes FALSE, because the
  // disjunction of possible changes is empty.
  EXPECT_TRUE(holds(none, "(G ((X (t__ < end_of_time__)) -> FALSE))"));
  // The tail of the formula: the empty initial state, the empty goal and the empty frame condition
  // each print as TRUE.
  EXPECT_TRUE(holds(none, "& (TRUE & TRUE) & TRUE);"));
}

// Fluents named like the encoder's own variables (t__, start_go__) or like SMV operators (next, G)
// force renaming.
TEST_F(LtlEncoderTest, VariablesGetFreshNames) {
  const std::string text = model_text(
      "fluent boolean t__;\nfluent boolean start_go__;\nfluent boolean next;\n"
      "fluent boolean G;\n"
      "action go() { duration := 1; [start] next; };\n[start] t__ := true;\n");
  // The encoder's clock and the action's start variable become t___0 and start_go___0 because
  // fluents already took t__ and start_go__. Fluents named next and G get a _0 suffix, and the
  // fluents are listed in sorted name order, not declaration order.
  EXPECT_TRUE(holds(text,
                    "VAR\n  t___0 : real;\n  end_of_time__ : real;\n  go : boolean;\n"
                    "  start_go___0 : real;\n  duration_go__ : real;\n  G_0 : boolean;\n"
                    "  next_0 : boolean;\n  start_go__ : boolean;\n  t__ : boolean;\n"));
  // The action's start condition uses the renamed clock, start variable and fluent together.
  EXPECT_TRUE(holds(text, "(X (t___0 >= start_go___0))) -> next_0))"));
  // The fluent t__ keeps its own name in the initial assignment.
  EXPECT_TRUE(holds(text, "(t__ = TRUE)"));
}

TEST_F(LtlEncoderTest, ObjectsAreNumberedAndBoundsConstrained) {
  // Instances c, a, b are declared out of name order so their numbering can be seen.
  const std::string text = model_text(
      "type Place;\ninstance Place c, a, b;\nfluent Place f;\n"
      "fluent integer [0, 10] n;\nfluent integer m;\nfluent float [0.5, 3.0] r;\n"
      "[start] f := c;\n[end] f == b;\n");
  // An instance-typed fluent becomes an SMV integer, and the fluents appear in sorted name order.
  EXPECT_TRUE(holds(text, "  f : integer;\n  m : integer;\n  n : integer;\n  r : real;\n"));
  // Instances are numbered by name: a is 0, b is 1, c is 2, so the start value c prints as 2.
  EXPECT_TRUE(holds(text, "(f = 2)"));
  // The goal f == b compares against b's number, 1.
  EXPECT_TRUE(holds(text, "-> (f = 1))"));
  // Declared bounds become G constraints, and float bounds print as rational constants: 0.5
  // becomes f'1/2 and 3.0 becomes f'3/1.
  EXPECT_TRUE(holds(text, "(G (n >= 0)) & (G (n <= 10)) & (G (r >= f'1/2)) & (G (r <= f'3/1))"));
  // An integer fluent with no declared range gets no bound constraint.
  EXPECT_FALSE(holds(text, "(G (m >="));
  // The instance fluent gets no range constraint either.
  EXPECT_FALSE(holds(text, "(G (f >="));
}

TEST_F(LtlEncoderTest, ActionConditionsDurationsAndEffects) {
  // Duration 5; p at the start, q over the closed interval, p over the open interval, and two
  // effects.
  const std::string text = model_text(
      "fluent boolean p;\nfluent boolean q;\nfluent boolean g;\n"
      "action a() { duration := 5; [start] p; [start, end] q; (start, end) p;\n"
      "  [end] g := true; p := false; };\n");
  // Antecedent for the step into a's start: a holds in the next state, and the clock crosses
  // start_a__ on that step. A start condition must hold in the state before the crossing.
  const std::string start = "(((X a) & (t__ < next(start_a__)) & (X (t__ >= start_a__))) -> ";
  EXPECT_TRUE(holds(text, "(G " + start + "p))"));
  // The duration assignment is checked at the same start step as an ordinary condition.
  EXPECT_TRUE(holds(text, "(G " + start + "(duration_a__ = 5)))"));
  EXPECT_TRUE(holds(text, "(G " + start + "q))"));
  // The closed interval's interior runs from the start up to, but not including, start_a__ +
  // duration_a__; the end point is checked separately.
  EXPECT_TRUE(
      holds(text, "(G ((a & (t__ >= start_a__) & (t__ < (start_a__ + duration_a__))) -> q))"));
  // The open interval uses <= and > at the start crossing, so the state exactly at start_a__ is
  // not constrained.
  EXPECT_TRUE(holds(text, "(G (((X a) & (t__ <= next(start_a__)) & (X (t__ > start_a__))) -> p))"));
  // Inside the open interval the start is also strict (t__ > start_a__).
  EXPECT_TRUE(
      holds(text, "(G ((a & (t__ > start_a__) & (t__ < (start_a__ + duration_a__))) -> p))"));
  // While a holds, its start and duration variables cannot change, so the end time fixed at the
  // start stays put.
  EXPECT_TRUE(holds(text,
                    "(G ((X a) -> ((next(duration_a__) = duration_a__) & "
                    "(next(start_a__) = start_a__))))"));
  // On the step where a becomes true, start_a__ takes the current time, and a stays true until the
  // step where it turns off at exactly start_a__ + duration_a__.
  EXPECT_TRUE(holds(text,
                    "(G ((!a & (X a)) -> ((X (start_a__ = t__)) & (X (a U ((X !a) & "
                    "(t__ = (start_a__ + duration_a__))))))))"));
  // The [end] effect g := true must occur within a's run at the end time.
  EXPECT_TRUE(holds(text,
                    "(G ((!a & (X a)) -> (X (a U ((t__ = (start_a__ + duration_a__)) & "
                    "(g = TRUE))))))"));
  // p := false follows the [end] statement without its own interval, and the expected text places
  // it at start_a__, not at the end.
  EXPECT_TRUE(holds(text, "(G ((!a & (X a)) -> (X (a U ((t__ = start_a__) & (p = FALSE))))))"));
  // g's only cause is a's end, so any change of g must be a step into that end.
  EXPECT_TRUE(holds(text, "(G (!(g = next(g)) -> (X (a & (t__ = (start_a__ + duration_a__))))))"));
  // Before the end of time every step must change at least one variable, the action variable a
  // included. This stops idle steps.
  EXPECT_TRUE(holds(text,
                    "(G ((X (t__ < end_of_time__)) -> (!(g = next(g)) | !(p = next(p)) | "
                    "!(q = next(q)) | !(a = next(a)))))"));
  // The start and duration variables are fixed to zero in the same conjunction that keeps t__
  // unchanged.
  EXPECT_TRUE(holds(text, "& (start_a__ = f'0/1) & (duration_a__ = f'0/1) & (t__ = next(t__))"));
  // The action variable a is false in the initial state, just before its G constraints.
  EXPECT_TRUE(holds(text, "!a & (G ((X a)"));
}

TEST_F(LtlEncoderTest, TimedInitialLiteralsAndCauses) {
  // v has a start assignment and one timed literal, and w has three timed literals, so w's causes
  // form three pairs.
  const std::string text = model_text(
      "fluent boolean v;\nfluent boolean w;\n[start] v := false;\n[5.0] v := true;\n"
      "[0] w := false;\n[3] w := true;\n[7] w := false;\n");
  // Each timed assignment needs end_of_time__ past its time and an eventual state at that time
  // holding the value. [5.0] prints as the rational f'5/1 while [3] prints as the integer 3.
  EXPECT_TRUE(holds(text,
                    "(v = FALSE) & (end_of_time__ > f'5/1) & "
                    "(F ((t__ = f'5/1) & (v = TRUE))) & (w = FALSE) & "
                    "(end_of_time__ > 3) & (F ((t__ = 3) & (w = TRUE)))"));
  // v's two causes: its start assignment at time 0 and its timed literal at 5.
  const std::string c1 = "(X (t__ = f'0/1))";
  const std::string c2 = "(X (t__ = f'5/1))";
  // A change of v needs a step into one of its cause times and forbids a step into both, as a
  // disjunction plus pairwise exclusions.
  EXPECT_TRUE(holds(
      text, "(G (!(v = next(v)) -> ((" + c1 + " | " + c2 + ") & !(" + c1 + " & " + c2 + "))))"));
  // With three causes the exclusions cover all three pairs: (w1,w2), (w1,w3) and (w2,w3).
  const std::string w1 = "(X (t__ = 0))", w2 = "(X (t__ = 3))", w3 = "(X (t__ = 7))";
  EXPECT_TRUE(holds(text, "((" + w1 + " | " + w2 + " | " + w3 + ") & !(" + w1 + " & " + w2 +
                              ") & !(" + w1 + " & " + w3 + ") & !(" + w2 + " & " + w3 + "))"));
}

TEST_F(LtlEncoderTest, GoalsOverIntervals) {
  // g has no interval, h holds over the closed [2, 4] and k over the open (2, 4).
  const std::string text = model_text(
      "fluent boolean g;\nfluent boolean h;\nfluent boolean k;\n"
      "g;\n[2, 4] h;\n(2, 4) k;\n");
  const std::string zero = "f'0/1";
  // A goal without an interval is encoded as a point goal at 0: the end of time must reach 0, and
  // g holds on the step that reaches 0 and in a state where t__ equals both the point and 0.
  EXPECT_TRUE(holds(text, "(end_of_time__ >= " + zero + ") & (G (((t__ < " + zero +
                              ") & (X (t__ >= " + zero + "))) -> g)) & (G (((t__ = " + zero +
                              ") & (t__ = " + zero + ")) -> g))"));
  // The closed interval adds its interior [2, 4) to the point-goal parts for its lower bound 2,
  // and requires the end of time to reach the upper bound 4.
  EXPECT_TRUE(holds(text,
                    "(end_of_time__ >= 4) & (G (((t__ < 2) & (X (t__ >= 2))) -> h)) & "
                    "(G (((t__ >= 2) & (t__ < 4)) -> h)) & (G (((t__ = 2) & (t__ = " +
                        zero + ")) -> h))"));
  // The open interval uses <= and > at its lower bound and a strict interior, and it has no part
  // for a state at time 2.
  EXPECT_TRUE(holds(text,
                    "(end_of_time__ >= 4) & (G (((t__ <= 2) & (X (t__ > 2))) -> k)) & "
                    "(G (((t__ > 2) & (t__ < 4)) -> k))"));
}

TEST_F(LtlEncoderTest, ArithmeticAndConstants) {
  // k is an integer constant, and sums and products of three floats test how operators nest.
  const std::string text = model_text(
      "fluent float x;\nfluent float y;\nfluent float z;\nconstant integer k := 3;\n"
      "[end] x + y + z > k;\n[end] x * y * z == 1;\n");
  // Sums nest left to right, and the constant k is replaced by its value 3.
  EXPECT_TRUE(holds(text, "-> (((x + y) + z) > 3))"));
  // == prints as SMV's =, and products nest like sums.
  EXPECT_TRUE(holds(text, "-> (((x * y) * z) = 1))"));
}

TEST_F(LtlEncoderTest, EncodingsAreRepeatable) {
  // One encoder is printed twice, so any state left behind by printing would show up as different
  // texts.
  ltl::LtlEncoder encoder(env, read(kP3));
  std::ostringstream first, second;
  encoder.print_smv_planning_model(first);
  encoder.print_smv_planning_model(second);
  EXPECT_EQ(first.str(), second.str());
  // Without the problem's own assignments p has no cause.
  EXPECT_EQ(text_of(print_ltl_expression(encoder.encode_frame_condition(true))),
            "(G (!(p = next(p)) -> FALSE))");
}

// A lifted competition problem is grounded, fluents included, before encoding.
TEST_F(LtlEncoderTest, CompetitionProblemIsGroundedFirst) {
  // A temporal benchmark domain read from the bench folder; it has parameters, so it goes through
  // grounding.
  const std::string folder = std::string(DRAVO_BENCH_DIR) + "/temporal/matchcellar-2011/";
  ltl::LtlEncoder encoder(
      env, parse_pddl_files(env, folder + "domain.pddl", folder + "instance-1.pddl"));
  std::ostringstream out;
  encoder.print_smv_planning_model(out);
  const std::string text = out.str();
  // The grounded model starts with the same header as the hand-written problems.
  EXPECT_TRUE(holds(text, "MODULE main\nVAR\n  t__ : real;\n  end_of_time__ : real;\n"));
  // Each grounded action gets a boolean variable and a real start variable named after it.
  EXPECT_TRUE(holds(text, "  action_LIGHT_MATCH_0 : boolean;\n"));
  EXPECT_TRUE(holds(text, "  start_action_LIGHT_MATCH_0__ : real;\n"));
  // No ? remains, so no PDDL parameter survives into the model.
  EXPECT_FALSE(holds(text, "?"));
  // The text ends with the LTLSPEC's closing ;\n.
  EXPECT_EQ(text.substr(text.size() - 2), ";\n");
}

TEST_F(LtlEncoderTest, Refusals) {
  const struct {
    const char* anml;
    const char* error;
  } cases[] = {
      {"fluent boolean p;\n[start] p := true;\n[all] contains c1: p;\n",
       "LtlEncoderError: 'contains' is not supported."},
      {"fluent boolean p;\naction b() { duration := 1; [all] contains c1: p; };\n",
       "LtlEncoderError: 'contains' is not supported."},
      {"fluent float x;\naction a() { duration := 1; [end] x :+= 1; };\n", "InternalError: "},
  };
  for (const auto& item : cases) {
    // Each ANML text is streamed into the failure message so a failing case can be told apart.
    EXPECT_EQ(error_text([&] { model_text(item.anml); }), item.error) << item.anml;
  }
}

}  // namespace
}  // namespace dravo::testing

namespace dravo::testing {
namespace {

// Problems the readers cannot write: built through the model factory.
class LtlEncoderModelTest : public LtlEncoderTest {
 protected:
  // Builds a problem from fluents and actions only, with every other collection of the model
  // factory call left empty.
  std::shared_ptr<model::ProblemInstanceImpl> problem(
      const std::vector<std::shared_ptr<model::FluentImpl>>& fluents,
      const std::vector<std::shared_ptr<model::ActionImpl>>& actions = {}) {
    return mf.make_problem_instance(actions, fluents, {}, {}, {}, {}, {}, {});
  }
  // Only constructs the encoder, so these refusals must come from the constructor, before any
  // printing.
  std::string error(const std::shared_ptr<model::ProblemInstanceImpl>& p) {
    return error_text([&] { ltl::LtlEncoder encoder(env, p); });
  }
  // Refers to the base fixture's env, which is constructed before members of this derived class.
  model::ModelFactory& mf = *env.model_factory;
};

TEST_F(LtlEncoderModelTest, RefusesWhatSmvCannotExpress) {
  auto boolean = mf.make_boolean_type();
  // A string-typed fluent has no SMV type.
  auto text = std::make_shared<model::StringTypeBase>();
  EXPECT_EQ(error(problem({mf.make_fluent("s", text, {}, {})})),
            "LtlEncoderError: Fluent type not supported");
  // An action built with true as its third argument is refused as a process.
  EXPECT_EQ(error(problem({}, {mf.make_action("flow", {}, true, {}, {}, {})})),
            "InternalError: Processes are not supported!");
  // A space, a parenthesis, a leading digit, a newline and a dot each make a fluent name fail the
  // SMV identifier check, and the message quotes the name.
  for (const char* name : {"p q", "p)", "1p", "p\nq", "p.q"}) {
    EXPECT_EQ(error(problem({mf.make_fluent(name, boolean, {}, {})})),
              std::string("LtlEncoderError: '") + name + "' is not a valid SMV identifier");
  }
}

// Expressions the translators cannot resolve are refused with their text, not
// passed on as missing nodes.
TEST_F(LtlEncoderModelTest, RefusesUnresolvableReferences) {
  model::ExpressionFactory& ef = env.expression_factory;
  auto boolean = mf.make_boolean_type();
  auto p = mf.make_fluent("p", boolean, {}, {});
  auto stray = mf.make_fluent("stray", boolean, {}, {});
  // Wraps a single goal in a problem that declares only p, so a goal on any other fluent cannot be
  // resolved.
  auto with_goal = [&](Node* goal) {
    return mf.make_problem_instance({}, {p}, {}, {}, {}, {goal}, {}, {});
  };
  // Unlike error(), this also prints, so refusals raised while translating goals are caught.
  auto model = [&](const std::shared_ptr<model::ProblemInstanceImpl>& problem) {
    return error_text([&] {
      ltl::LtlEncoder encoder(env, problem);
      std::ostringstream out;
      encoder.print_smv_planning_model(out);
    });
  };
  // stray was made by the same factory but is not in the problem, and the message names it.
  EXPECT_EQ(model(with_goal(ef.make_fluent_reference(stray, {}))),
            "LtlEncoderError: The fluent is not declared in the problem: stray");
  // The duration anchor only has meaning inside an action, so a problem-level goal using it is
  // refused.
  Node* duration_goal = ef.make_gt(ef.make_duration_anchor(), ef.make_integer_constant(integer(1)));
  // rfind with position 0 tests for a prefix, so the expression text after the colon is not
  // pinned.
  EXPECT_EQ(model(with_goal(duration_goal))
                .rfind("LtlEncoderError: The duration is undefined outside an action: ", 0),
            0u);
}

}  // namespace
}  // namespace dravo::testing
