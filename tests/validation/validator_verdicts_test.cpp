// Hand-written valid and invalid plans on small problems: each case names the
// problem, the plan text, the verdict and, for an invalid plan, the violation.

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "parsers/problem_files.hpp"
#include "validation/validation_test_support.hpp"

namespace dravo::testing {
namespace {

// g becomes true at the end of a; the goal is read one time unit after the
// latest event.
const char* const kEndGoal = R"(
fluent boolean g;
[start] g := false;
action a() { duration := 5; [end] g := true; };
[end] g;
)";

// hold needs p throughout; spoil makes p false at its start. The goal keeps
// one event after hold's end.
const char* const kHold = R"(
fluent boolean p;
fluent boolean done;
[start] p := true;
[start] done := true;
action hold() { duration := 10; [all] p; };
action spoil() { duration := 1; [start] p := false; };
[end] done;
)";

// ready turns true at 3; go needs it at its start.
const char* const kReady = R"(
fluent boolean ready;
[start] ready := false;
[3] ready := true;
action go() { duration := 1; [start] ready; };
)";

// w is needed over [start, end] by watch and over (start, end] by watch_open.
const char* const kWindow = R"(
fluent boolean w;
[start] w := false;
action raise() { duration := 1; [start] w := true; };
action clear() { duration := 1; [start] w := false; };
action watch() { duration := 3; [all] w; };
action watch_open() { duration := 3; (start, end] w; };
)";

const char* const kParameters = R"(
type thing;
instance thing t1, t2;
fluent boolean has(thing x);
fluent boolean used(thing x);
[start] has(t1) := true;
[start] has(t2) := false;
[start] used(t1) := false;
[start] used(t2) := false;
action use(thing x) { duration := 2; [start] has(x); [end] used(x) := true; };
[end] used(t1);
)";

// q must hold at some time of [0, 10]; it never does unless made true.
const char* const kContains = R"(
fluent boolean q;
[start] q := false;
[0, 10] contains q;
)";

const char* const kContainsMet = R"(
fluent boolean q;
[start] q := false;
[3] q := true;
[0, 10] contains q;
[end] q;
)";

// The set fluent puts the grounder in the validator's chain: it leaves out
// drive(l2, l1), whose road is false initially and never changes, and
// hop(l1, l1), whose condition is false for equal places.
const char* const kGroundWithSets = R"(
type loc;
instance loc l1, l2;
fluent set(loc) seen;
fluent boolean road(loc a, loc b);
[start] seen := {};
[start] road(l1, l2) := true;
[start] road(l2, l1) := false;
[start] road(l1, l1) := false;
[start] road(l2, l2) := false;
action drive(loc from, loc to) { duration := 1; [all] road(from, to); };
action hop(loc from, loc to) { duration := 1; [start] from != to; };
)";

using Case = VerdictCase;

class ValidatorVerdicts : public ValidationTest {};

TEST_F(ValidatorVerdicts, HandWrittenPlans) {
  const std::vector<Case> cases = {
      {kEndGoal, "1: a() [5]", true, ""},
      {kEndGoal, "", false, "Condition g is violated!"},
      {kEndGoal, "1: a() [6]", false, "Condition false is violated!"},  // bad duration
      {kEndGoal, "1: a() [5.00001]", true, ""},
      {kEndGoal, "1: a() [5.0001]", false, "Condition false is violated!"},
      {kEndGoal, "1: a() [5]\n1: a() [5]", false, "Double effect on g at the same time!"},
      {kEndGoal, "1: a() [5]\n2: a() [4]", false, "Condition false is violated!"},
      {kEndGoal, "1: a() [5]\n2: a() [5]", true, ""},
      // The state between two events counts: p is false from 5 to 10.
      {kHold, "0: hold() [10]\n5: spoil() [1]", false,
       "Durative Condition p is violated at time 10"},
      {kHold, "0: hold() [10]\n10: spoil() [1]", true, ""},
      {kHold, "0: hold() [10]\n0: spoil() [1]", false,
       "Durative Condition p is violated at time 10"},
      // A condition at t sees the state before the assignments of t.
      {kReady, "2: go() [1]", false, "Condition ready is violated!"},
      {kReady, "3: go() [1]", false, "Condition ready is violated!"},
      {kReady, "3.5: go() [1]", true, ""},
      {kReady, "1/3: go() [1]", false, "Condition ready is violated!"},
      // Over [2, 5]: an assignment at 5 is seen only after 5; one at 4 is not.
      {kWindow, "0: raise() [1]\n2: watch() [3]\n5: clear() [1]", true, ""},
      {kWindow, "0: raise() [1]\n2: watch() [3]\n4: clear() [1]", false,
       "Durative Condition w is violated at time 5"},
      // Over (2, 5] the state before the assignments at 2 does not count.
      {kWindow, "2: raise() [1]\n2: watch_open() [3]", true, ""},
      {kWindow, "2: raise() [1]\n2: watch() [3]", false,
       "Durative Condition w is violated at time 5"},
      {kParameters, "0: use(t1) [2]", true, ""},
      {kParameters, "0: use(t2) [2]", false, "Condition has(t2) is violated!"},
      {kParameters, "0: use(t2) [2]\n0: use(t1) [2]", false, "Condition has(t2) is violated!"},
      {kContains, "", false, "Contains condition q is violated!"},
      {kContainsMet, "", true, ""},
  };
  for (const Case& c : cases) {
    const ValidationResult result = validate(anml(c.problem), c.plan);
    EXPECT_EQ(result.valid, c.valid) << c.plan << "\n" << result.violation;
    EXPECT_EQ(result.violation.rfind(c.violation, 0), 0u)
        << c.plan << "\ngot: " << result.violation << "\nexpected: " << c.violation;
  }
}

// g is added, deleted, or n set at the ends of steps.
const char* const kSameTime = R"(
fluent boolean g;
fluent integer n;
[start] g := false;
[start] n := 0;
action add() { duration := 5; [end] g := true; };
action remove() { duration := 5; [end] g := false; };
action set_n() { duration := 5; [end] n := 1; };
)";

// The library's rule refuses any two effects on one fluent at one time;
// PDDL 2.1's takes two that agree on an atom.
TEST_F(ValidatorVerdicts, EffectsAtOneTimeFollowTheRuleAsked) {
  struct RuleCase {
    const char* plan;
    bool valid_one_per_fluent;
    bool valid_agreeing_atoms;
  };
  const RuleCase cases[] = {
      {"1: add() [5]\n1: add() [5]", false, true},
      {"1: remove() [5]\n1: remove() [5]", false, true},
      {"1: add() [5]\n1: remove() [5]", false, false},
      {"1: set_n() [5]\n1: set_n() [5]", false, false},
      {"1: add() [5]\n2: add() [5]", true, true},
  };
  const Problem problem = anml(kSameTime);
  const TTValidator validator(env, problem);
  for (const RuleCase& c : cases) {
    const ValidationResult library = validator.validate(plan(problem, c.plan));
    EXPECT_EQ(library.valid, c.valid_one_per_fluent) << c.plan;
    EXPECT_EQ(library.violation.rfind("Double effect on ", 0) == 0, !library.valid) << c.plan;
    const ValidationResult pddl =
        validator.validate(plan(problem, c.plan), library_naming(), PlanRules::pddl);
    EXPECT_EQ(pddl.valid, c.valid_agreeing_atoms) << c.plan;
    EXPECT_EQ(pddl.violation.rfind("Double effect on ", 0) == 0, !pddl.valid) << c.plan;
  }
}

// ready is set at time 0 and go reads it at its start. The library reads a
// value at 0 as one the problem starts with; a problem read from PDDL runs a
// timed literal at 0 as a happening at 0, as PDDL validators do: a step there
// reads the atom before it (false, the closed world), and under PDDL 2.1's
// rules a step that reads it keeps plan-epsilon from it.
const char* const kReadyAtZero = R"(
fluent boolean ready;
[0] ready := true;
action go() { duration := 1; [start] ready; };
)";

TEST_F(ValidatorVerdicts, AValueAtZeroIsInitialSaveAPddlLiteral) {
  struct ZeroCase {
    const char* plan;
    bool valid_library;  // the library's rules
    bool valid_pddl;     // PDDL 2.1's
  };
  const Problem library = anml(kReadyAtZero);
  const std::string folder = std::string(DRAVO_FIXTURES_DIR) + "/pddl_rules/";
  const Problem pddl = parse_pddl_files(env, folder + "literal_at_zero_domain.pddl",
                                        folder + "literal_at_zero_problem.pddl");
  const TTValidator anml_validator(env, library);
  for (const char* plan_text : {"0: go() [1]", "0.01: go() [1]"}) {
    EXPECT_TRUE(anml_validator.validate(plan(library, plan_text)).valid) << plan_text;
  }
  const ZeroCase cases[] = {
      {"0.000: (a) [1.000]", false, false},
      {"0.009: (a) [1.000]", true, false},
      {"0.010: (a) [1.000]", true, true},
  };
  auto pddl_plan = [&](const char* text) {
    std::istringstream in(text);
    return TTPParser(env, pddl).parse_pddl(in);
  };
  const TTValidator pddl_validator(env, pddl);
  for (const ZeroCase& c : cases) {
    const ValidationResult by_library = pddl_validator.validate(pddl_plan(c.plan));
    EXPECT_EQ(by_library.valid, c.valid_library) << c.plan << ": " << by_library.violation;
    const ValidationResult by_pddl =
        pddl_validator.validate(pddl_plan(c.plan), library_naming(), PlanRules::pddl);
    EXPECT_EQ(by_pddl.valid, c.valid_pddl) << c.plan << ": " << by_pddl.violation;
  }
  EXPECT_EQ(pddl_validator.validate(pddl_plan("0.000: (a) [1.000]")).violation,
            "Condition p is violated!");
}

// Most atoms of a PDDL problem are false only by the closed world: the
// verdict leaves them out of its table of initial values unless it logs the
// state entry by entry (the trace level), and must read them false either way.
TEST_F(ValidatorVerdicts, UnlistedAtomsAreFalseWhetherOrNotTheStateIsLogged) {
  const std::string folder = std::string(DRAVO_FIXTURES_DIR) + "/validation/";
  const Problem problem = parse_pddl_files(env, folder + "closed_world_domain.pddl",
                                           folder + "closed_world_problem.pddl");
  struct ClosedWorldCase {
    const char* plan;
    bool valid;
  };
  const ClosedWorldCase cases[] = {
      {"0.000: (move a b) [1.000]\n1.010: (move b c) [1.000]", true},
      // link a c is false by the closed world.
      {"0.000: (move a c) [1.000]", false},
      // visited a is listed true; here b is unlisted until move a b ends.
      {"0.000: (move a b) [1.000]\n1.010: (move b a) [1.000]", false},
      {"0.000: (move b c) [1.000]", false},
      // The goal's visited c stays false, as the closed world has it.
      {"0.000: (move a b) [1.000]", false},
      {"0.000: (move c d) [1.000]", false},
  };
  const TTValidator validator(env, problem);
  auto verdict = [&](const char* text) {
    std::istringstream in(text);
    return validator.validate(TTPParser(env, problem).parse_pddl(in));
  };
  for (const ClosedWorldCase& c : cases) {
    const ValidationResult unlisted = verdict(c.plan);
    EXPECT_EQ(unlisted.valid, c.valid) << c.plan << ": " << unlisted.violation;
    ValidationResult listed{};
    {
      const LogCapture trace(static_cast<int>(LogLevel::TRACE));
      listed = verdict(c.plan);
    }
    EXPECT_EQ(listed.valid, unlisted.valid) << c.plan;
    EXPECT_EQ(listed.violation, unlisted.violation) << c.plan;
  }
}

// hold needs p strictly between its start and its end, and makes p true at
// its start; guard needs it over the closed interval.
const char* const kInstant = R"(
fluent boolean p;
[start] p := false;
action hold() { duration >= 0; (all) p; [start] p := true; };
action guard() { duration >= 0; [all] p; };
)";

// A condition over an open interval whose bounds meet: the library checks it
// at that instant, before the step's own effects there; PDDL 2.1's rules find
// it holds over nothing. A closed interval holds at its one instant in both.
TEST_F(ValidatorVerdicts, OpenIntervalsOfLengthZeroFollowTheRuleAsked) {
  struct RuleCase {
    const char* plan;
    bool valid_library;
    bool valid_pddl;
  };
  const RuleCase cases[] = {
      {"0: hold() [0]", false, true},
      {"0: hold() [1]", true, true},
      {"0: guard() [0]", false, false},
  };
  const Problem problem = anml(kInstant);
  const TTValidator validator(env, problem);
  for (const RuleCase& c : cases) {
    const ValidationResult library = validator.validate(plan(problem, c.plan));
    EXPECT_EQ(library.valid, c.valid_library) << c.plan << "\n" << library.violation;
    const ValidationResult pddl =
        validator.validate(plan(problem, c.plan), library_naming(), PlanRules::pddl);
    EXPECT_EQ(pddl.valid, c.valid_pddl) << c.plan << "\n" << pddl.violation;
  }
}

// hold and brief need p throughout, spoil makes it false; q and r must each
// hold at some time of their windows, and the steps that make them true come
// after the copies.
const char* const kCopies = R"(
fluent boolean p;
fluent boolean q;
fluent boolean r;
fluent boolean g;
[start] p := true;
[start] q := false;
[start] r := false;
[start] g := false;
action hold() { duration := 10; [all] p; };
action hold_open() { duration := 10; (start, end] p; };
action brief() { duration := 2; [all] p; };
action spoil() { duration := 1; [start] p := false; };
action mark() { duration := 5; [end] g := true; };
action see_q() { duration := 1; [start] q := true; };
action see_r() { duration := 1; [start] r := true; };
[0, 5] contains q;
[0, 6] contains r;
)";

// `count` lines of `line`.
std::string copies(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// Copies of one step at one instant open many conditions at once. Looked at
// once per instant and leaving the list together, they still give the first
// violation in the order they arrived, and one whose start is excluded is
// looked at once time moves.
TEST_F(ValidatorVerdicts, CopiesOfOneStepAtOneInstant) {
  const std::string seen = "3: see_q() [1]\n4: see_r() [1]\n";
  const std::vector<std::pair<std::string, const char*>> cases = {
      {copies(200, "0: hold() [10]") + seen, ""},
      {copies(200, "0: hold() [10]") + "5: spoil() [1]\n" + seen,
       "Durative Condition p is violated at time 10"},
      {copies(100, "0: brief() [2]") + copies(100, "0: hold() [10]") + "5: spoil() [1]\n" + seen,
       "Durative Condition p is violated at time 10"},
      {copies(100, "0: brief() [2]") + "1: spoil() [1]\n" + copies(100, "0: hold() [10]") + seen,
       "Durative Condition p is violated at time 2"},
      // p is false from just after 0; time moves on to 3 with nothing to write.
      {"0: spoil() [1]\n" + copies(100, "1: hold_open() [10]") + seen,
       "Durative Condition p is violated at time 11"},
      {copies(100, "0: hold() [10]") + "3: see_q() [1]\n", "Contains condition r is violated!"},
      {copies(100, "0: hold() [10]") + "4: see_r() [1]\n", "Contains condition q is violated!"},
      {copies(3, "0: mark() [5]") + seen, "Double effect on g at the same time!"},
  };
  const Problem problem = anml(kCopies);
  for (const auto& [plan_text, violation] : cases) {
    const ValidationResult result = validate(problem, plan_text);
    EXPECT_EQ(result.valid, *violation == '\0') << plan_text.substr(0, 40) << result.violation;
    EXPECT_EQ(result.violation, violation) << plan_text.substr(0, 40);
  }
}

// A step the grounder left out as never applicable makes the plan invalid;
// it does not end the validation with an error.
TEST_F(ValidatorVerdicts, StepsTheGrounderLeftOutAreInvalid) {
  const std::vector<Case> cases = {
      {kGroundWithSets, "0: drive(l1, l2) [1]\n0: hop(l2, l1) [1]", true, ""},
      {kGroundWithSets, "0: drive(l2, l1) [1]", false,
       "The step 0: drive(l2, l1) [1] can never be applied"},
      {kGroundWithSets, "0: hop(l1, l1) [1]", false,
       "The step 0: hop(l1, l1) [1] can never be applied"},
      {kGroundWithSets, "0: drive(l1, l2) [1]\n2: drive(l2, l1) [1]", false,
       "The step 2: drive(l2, l1) [1] can never be applied"},
  };
  for (const Case& c : cases) {
    const ValidationResult result = validate(anml(c.problem), c.plan);
    EXPECT_EQ(result.valid, c.valid) << c.plan << "\n" << result.violation;
    EXPECT_EQ(result.violation, c.violation) << c.plan;
  }
}

// The first violation is the one reported, and it is logged at DEBUG level;
// nothing is logged below it.
TEST_F(ValidatorVerdicts, LogsTheViolationAndEachEventTimeAtDebugLevel) {
  const Problem problem = anml(kEndGoal);
  {
    LogCapture log(4);
    EXPECT_FALSE(validate(problem, "1: a() [5]\n1: a() [5]").valid);
    EXPECT_NE(log.text().find(" DEBUG: Double effect on g at the same time!\n"), std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find(" DEBUG: Simulation Time: 1\n"), std::string::npos);
    EXPECT_EQ(log.text().find("TRACE"), std::string::npos);
  }
  {
    LogCapture log(3);
    EXPECT_FALSE(validate(problem, "1: a() [5]\n1: a() [5]").valid);
    EXPECT_EQ(log.text(), "");
  }
  {
    LogCapture log(5);
    EXPECT_TRUE(validate(problem, "1: a() [5]").valid);
    EXPECT_NE(log.text().find(" TRACE: Current State:\n"), std::string::npos);
    EXPECT_NE(log.text().find(" TRACE: g := false\n"), std::string::npos);
    EXPECT_NE(log.text().find(" DEBUG: Assigning g := true\n"), std::string::npos);
  }
}

TEST_F(ValidatorVerdicts, ContainsConditionLogsTheTimeItIsSatisfiedAt) {
  LogCapture log(4);
  EXPECT_TRUE(validate(anml(kContainsMet), "").valid);
  EXPECT_NE(log.text().find(" DEBUG: Contains condition q satisfied at time 4\n"),
            std::string::npos)
      << log.text();
}

// One validator checks plans in turn without keeping anything of them.
TEST_F(ValidatorVerdicts, OneValidatorChecksSeveralPlans) {
  const Problem problem = anml(kEndGoal);
  const TTValidator validator(env, problem);
  EXPECT_TRUE(validator.transformers.empty());
  EXPECT_EQ(validator.problem, problem);
  EXPECT_FALSE(validator.check_validity(plan(problem, "1: a() [6]")));
  EXPECT_TRUE(validator.check_validity(plan(problem, "1: a() [5]")));
  EXPECT_FALSE(validator.check_validity(plan(problem, "")));
}

}  // namespace
}  // namespace dravo::testing
