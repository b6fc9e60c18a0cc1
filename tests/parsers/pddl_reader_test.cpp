// The PDDL reader end to end: resolved problems, the closed-world initial
// state, effects, and the errors of the reader itself.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "core/concat_stream.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"
#include "parsers/problem_files.hpp"
#include "pddl_test_support.hpp"
#include "support/scratch_folder.hpp"

namespace dravo::testing {
namespace {

using Texts = std::vector<std::string>;

const char* kMoveDomain =
    "(define (domain d) (:requirements :typing :durative-actions) (:types loc) "
    "(:predicates (located ?l - loc) (visited ?l - loc)) "
    "(:durative-action move :parameters (?from ?to - loc) :duration (= ?duration 5) "
    ":condition (at start (located ?from)) "
    ":effect (and (at start (not (located ?from))) (at end (located ?to)) "
    "(at end (visited ?to)))))\n";
const char* kMoveProblem =
    "(define (problem p) (:domain d) (:objects a b - loc) (:init (located a)) "
    "(:goal (visited b)))\n";

class PddlReaderTest : public PddlTest {};

TEST_F(PddlReaderTest, ReadsADurativeDomainAndProblem) {
  auto problem = parse(std::string(kMoveDomain) + kMoveProblem);

  ASSERT_EQ(problem->actions.size(), 1u);
  const auto& action = problem->actions.at("action_move");
  ASSERT_EQ(action->parameters().size(), 2u);
  EXPECT_EQ(action->parameters()[0]->name(), "_param_from");
  EXPECT_EQ(action->parameters()[1]->name(), "_param_to");
  EXPECT_EQ(action->parameters()[0]->type()->reference_name(), "loc");
  EXPECT_EQ(action->parameters()[1]->type()->reference_name(), "loc");
  EXPECT_EQ(sorted(body(problem, "action_move")),
            sorted({"(duration == 5.0)", "[start] located(_param_from)",
                    "[start] (located(_param_from) := false)", "[end] (located(_param_to) := true)",
                    "[end] (visited(_param_to) := true)"}));

  EXPECT_EQ(problem->fluents.size(), 2u);
  EXPECT_TRUE(problem->has_fluent("located"));
  EXPECT_TRUE(problem->has_fluent("visited"));
  EXPECT_EQ(problem->instances_by_name.size(), 2u);
  EXPECT_TRUE(problem->has_instance("a"));
  EXPECT_TRUE(problem->has_instance("b"));
  EXPECT_EQ(
      statements(problem),
      Texts({"[start] (located(a) := true)", "[end] visited(b)", "[start] (located(b) := false)",
             "[start] (visited(a) := false)", "[start] (visited(b) := false)"}));
}

TEST_F(PddlReaderTest, UnsetBooleanFactsAreFalseAtTheStart) {
  auto problem = parse(
      pddl_text("(:types t) (:predicates (p ?x - t) (q ?x ?y - t) (r)) (:functions (f ?x - t))",
                "(:objects a b - t) (:init (p a) (not (q a b)) (at 10 (q b a)) (= (f a) 2))"));
  EXPECT_EQ(
      sorted(statements(problem)),
      sorted({"[start] (p(a) := true)", "[start] (q(a, b) := false)", "[10.0] (q(b, a) := true)",
              "[start] (f(a) := 2.0)",
              // completed, in reading order
              "[start] (p(b) := false)", "[start] (q(a, a) := false)", "[start] (q(b, a) := false)",
              "[start] (q(b, b) := false)", "[start] (r := false)"}));
}

TEST_F(PddlReaderTest, CompletionFollowsTheNamesAsTexts) {
  // Names compare as texts ("o10" before "o2"), fluent name first, then the
  // arguments; a fluent with more arguments than the short keys take orders
  // the same way.
  const Texts completed{"[start] (a(o10, o10) := false)", "[start] (a(o10, o2) := false)",
                        "[start] (a(o2, o10) := false)",  "[start] (a(o2, o2) := false)",
                        "[start] (b(o10) := false)",      "[start] (c := false)"};
  for (bool four_arguments : {false, true}) {
    SCOPED_TRACE(four_arguments);
    const std::string wide = four_arguments ? " (d ?w ?x ?y ?z - s)" : "";
    auto problem =
        parse(pddl_text("(:types t s) (:predicates (c) (b ?x - t) (a ?x ?y - t)" + wide + ")",
                        std::string("(:objects o2 o10 - t") + (four_arguments ? " s1 - s" : "") +
                            ") (:init (b o2))"));
    Texts expected{"[start] (b(o2) := true)"};
    expected.insert(expected.end(), completed.begin(), completed.end());
    if (four_arguments) expected.push_back("[start] (d(s1, s1, s1, s1) := false)");
    EXPECT_EQ(statements(problem), expected);
  }
}

// A timed literal at 0 is a happening at 0, as PDDL runs it: its atom is
// false at the start, as every atom the initial state does not list, and a
// literal at 0 may change an atom listed there. A number given at 0 is the
// function's initial value.
TEST_F(PddlReaderTest, ATimedLiteralAtZeroFollowsTheClosedWorldStart) {
  auto problem = parse(pddl_text("(:types t) (:predicates (p ?x - t) (r) (q)) (:functions (f))",
                                 "(:objects a b - t) (:init (at 0 (p a)) (at 0.0 (not (p b))) "
                                 "(at 000 (r)) (q) (at 0 (not (q))) (at 0 (= (f) 2)))"));
  EXPECT_EQ(sorted(statements(problem)),
            sorted({"[0.0] (p(a) := true)", "[0.0] (p(b) := false)", "[0.0] (r := true)",
                    "[0.0] (q := false)", "[0.0] (f := 2.0)", "[start] (p(a) := false)",
                    "[start] (p(b) := false)", "[start] (r := false)", "[start] (q := true)"}));
  EXPECT_THROW(
      parse(pddl_text("(:predicates (r)) (:functions (f))", "(:init (= (f) 1) (at 0 (= (f) 2)))")),
      ParserError);
}

TEST_F(PddlReaderTest, CompletionCoversTheObjectsOfExactlyEachParameterType) {
  // As for the type checker and the grounder, an object of a derived type is
  // no value of a parameter of its base type.
  auto problem = parse(pddl_text("(:types truck - vehicle) (:predicates (ready ?v - vehicle))",
                                 "(:objects t1 - truck v1 v2 - vehicle) (:init (ready v1))"));
  EXPECT_EQ(statements(problem),
            Texts({"[start] (ready(v1) := true)", "[start] (ready(v2) := false)"}));
}

TEST_F(PddlReaderTest, ObjectsOfTheAlternativesAreObjectsOfTheEitherType) {
  auto either_objects = [](const Problem& problem) {
    Texts names;
    for (const auto& [name, object] : problem->instances(problem->user_types.at("either_b_a"))) {
      names.push_back(name);
    }
    return names;
  };
  auto problem = parse(pddl_text("(:types a b c) (:predicates (p ?x - (either a b)))",
                                 "(:objects x - a y - b z - c)"));
  EXPECT_EQ(either_objects(problem), Texts({"x", "y"}));
  // The alternatives may be declared after their use.
  problem = parse(
      "(define (domain d) (:predicates (p ?x - (either a b))) (:types a b c))"
      "(define (problem q) (:objects x - a y - b z - c))");
  EXPECT_EQ(either_objects(problem), Texts({"x", "y"}));
  const auto& type = problem->fluents.at("p")->parameters()[0]->type();
  EXPECT_EQ(problem->instances(type).size(), 2u);
}

TEST_F(PddlReaderTest, EffectsComeOutInWrittenOrder) {
  auto symbol = [&](const std::string& name) { return ef.make_unresolved_symbol(name, {}); };
  Node* start = ef.make_point_interval(ef.make_start_anchor());
  Node* end = ef.make_point_interval(ef.make_end_anchor());
  auto effects = [&](Node* formula) { return printed_all(reader.condition_to_effect(formula)); };
  // Conjunctions as the grammar builds them: children last-written first.
  // (and (at start (not (p))) (at end (q)))
  EXPECT_EQ(effects(ef.make_and({ef.make_temporal_expression(end, symbol("q")),
                                 ef.make_temporal_expression(start, ef.make_not(symbol("p")))})),
            Texts({"[start] (p := false)", "[end] (q := true)"}));
  // (at end (= (f) 3))
  EXPECT_EQ(effects(ef.make_temporal_expression(
                end, ef.make_equals(symbol("f"), ef.make_rational_constant(3)))),
            Texts({"[end] (f := 3.0)"}));
  // (and a (and b c) (at end (and d (at start e))))
  Node* nested = ef.make_and(
      {ef.make_temporal_expression(
           end, ef.make_and({ef.make_temporal_expression(start, symbol("e")), symbol("d")})),
       ef.make_and({symbol("c"), symbol("b")}), symbol("a")});
  EXPECT_EQ(effects(nested), Texts({"(a := true)", "(b := true)", "(c := true)",
                                    "[end] (d := true)", "[end] [start] (e := true)"}));
  EXPECT_EQ(effects(ef.make_and(std::vector<Node*>{})), Texts());
  // Outside a parse the message has no line.
  EXPECT_EQ(error_text([&] { reader.condition_to_effect(ef.make_not(ef.make_not(symbol("p")))); }),
            "ParserError: Found a malformed effect");
}

TEST_F(PddlReaderTest, DeeplyNestedEffectsDoNotExhaustTheStack) {
  Node* effect = ef.make_unresolved_symbol("p", {});
  Node* end = ef.make_point_interval(ef.make_end_anchor());
  for (int i = 0; i < 200000; ++i) {
    effect = i % 2 == 0 ? ef.make_and({effect}) : ef.make_temporal_expression(end, effect);
  }
  EXPECT_EQ(reader.condition_to_effect(effect).size(), 1u);
}

TEST_F(PddlReaderTest, MalformedEffectsReportTheirLine) {
  struct Case {
    std::string effect;
    int line;
  };
  // The error is found when the whole action is read: its line is that of
  // the action's closing parenthesis.
  for (const auto& c : {Case{"(not (not (visited ?to)))", 5}, Case{"(<= (f) 3)", 5},
                        Case{"(not (= (f) 3))", 5}, Case{"(and (at end (or (p) (q))))", 5},
                        Case{"(and (at start (not (p)))\n(at end 3))\n", 7}}) {
    SCOPED_TRACE(c.effect);
    std::string domain =
        "(define (domain d)\n(:predicates (visited ?l - loc))\n"
        "(:durative-action move :parameters (?to - loc) :duration (= ?duration 5)\n"
        ":condition (and)\n:effect " +
        c.effect + ")\n)";
    EXPECT_EQ(parse_error(domain),
              "ParserError: Found a malformed effect at line " + std::to_string(c.line));
  }
  EXPECT_EQ(parse_error("(define (problem p)\n(:init (< (f) 3)\n))"),
            "ParserError: Found a malformed effect at line 3");
}

// The model's names have '_' for '-'; the problem keeps the files' spelling
// of every declared name, and refuses two spellings of one name.
TEST_F(PddlReaderTest, KeepsTheFilesSpellingOfDeclaredNames) {
  auto problem = parse(
      pddl_text("(:types place) (:predicates (at-p ?p - place))\n"
                "(:durative-action drive-truck :parameters (?p - place) :duration (= ?duration 1)\n"
                ":condition (at start (at-p ?p)) :effect (at end (not (at-p ?p))))",
                "(:objects depot-A site_b Site--C - place) (:init (at-p depot-A))"));
  EXPECT_TRUE(problem->has_instance("depot_A"));
  EXPECT_EQ(problem->pddl_spellings, (model::NameSpellings{{"action_drive_truck", "drive-truck"},
                                                           {"at_p", "at-p"},
                                                           {"place", "place"},
                                                           {"depot_A", "depot-A"},
                                                           {"site_b", "site_b"},
                                                           {"Site__C", "Site--C"}}));
  EXPECT_EQ(parse_error(pddl_text("(:types t)", "(:objects a-b c a_b - t)")),
            "ParserError: The names 'a_b' and 'a-b' are one name to the reader, which reads '-' "
            "as '_' at line 4");
}

TEST_F(PddlReaderTest, ErrorsOfTheResolverPassUnchanged) {
  EXPECT_EQ(parse_error(pddl_text("(:predicates (p ?x - loc))", "")),
            "UnresolvedSymbolError: loc: type unknown");
  EXPECT_EQ(parse_error(pddl_text("(:types t) (:predicates (p ?x - t) (p ?y - t))", "")),
            "RedefinitionError: Name 'p' already defined in this scope");
}

TEST_F(PddlReaderTest, OneReaderReadsManyTimes) {
  auto first = parse(std::string(kMoveDomain) + kMoveProblem);
  auto second = parse(pddl_text("(:predicates (r))", "(:init (r))"));
  EXPECT_EQ(first->actions.size(), 1u);
  EXPECT_EQ(second->actions.size(), 0u);
  EXPECT_EQ(statements(second), Texts({"[start] (r := true)"}));
  EXPECT_EQ(parse_error("(:action"), "ParserError: Unknown character ':' at line 1");
  EXPECT_EQ(statements(parse(pddl_text("(:predicates (r))", ""))), Texts({"[start] (r := false)"}));
}

TEST_F(PddlReaderTest, ReadsAHundredThousandInitialFacts) {
  // One stack entry per fact until the list is complete: far beyond the
  // parser's first stack.
  const int side = 317;
  std::string objects;
  std::string facts;
  for (int i = 0; i < side; ++i) objects += " o" + std::to_string(i);
  for (int i = 0; i < side; ++i) {
    for (int j = 0; j < side; ++j) {
      facts += "(p o" + std::to_string(i) + " o" + std::to_string(j) + ")\n";
    }
  }
  auto problem = parse(pddl_text("(:types t) (:predicates (p ?x ?y - t))",
                                 "(:objects" + objects + " - t) (:init " + facts + ")"));
  ASSERT_EQ(problem->expressions.size(), static_cast<std::size_t>(side * side));
  // Statements are ordered by creation, which follows the written order of
  // the facts only if the grown stacks kept the list in order.
  std::vector<Node*> in_order(problem->expressions.begin(), problem->expressions.end());
  for (int k = 0; k < side * side; k += 997) {
    EXPECT_EQ(printed(in_order[k]), "[start] (p(o" + std::to_string(k / side) + ", o" +
                                        std::to_string(k % side) + ") := true)");
  }
}

// PDDL reads every word in any case, keywords included.
TEST_F(PddlReaderTest, KeywordsReadInAnyCase) {
  const std::string upper =
      "(DEFINE (DOMAIN d) (:REQUIREMENTS :TYPING :Durative-Actions) (:TYPES loc) "
      "(:PREDICATES (located ?l - loc) (visited ?l - loc)) "
      "(:DURATIVE-ACTION move :PARAMETERS (?from ?to - loc) :DURATION (= ?DURATION 5) "
      ":CONDITION (AT START (located ?from)) "
      ":EFFECT (AND (At Start (NOT (located ?from))) (AT END (located ?to)) "
      "(at END (visited ?to)))))\n"
      "(Define (Problem p) (:Domain d) (:OBJECTS a b - loc) (:INIT (located a)) "
      "(:GOAL (visited b)))\n";
  const std::string expected = text_of(parse(std::string(kMoveDomain) + kMoveProblem));
  EXPECT_EQ(text_of(parse(upper)), expected);
}

// Arguments are checked against the declaration before names are resolved,
// so that a refusal names the line and the names as written. Types match as
// the type checker matches them: exactly, or through an either type's
// alternatives and the types derived from them.
TEST_F(PddlReaderTest, ArgumentsFitTheirDeclarations) {
  const std::string domain =
      "(:types truck car - vehicle place crate)\n"
      "(:predicates (in ?t - truck ?p - place) (parked ?v - vehicle) "
      "(near ?x - (either vehicle place)))\n"
      "(:durative-action go :parameters (?t - truck ?p - place) :duration (= ?duration 1)\n"
      ":condition (at start (in ?t ?p))\n"
      ":effect (at end (near ?p)))\n";
  const std::string objects = "(:objects t1 - truck c1 - car home - place b1 - crate)\n";
  EXPECT_NO_THROW(
      parse(pddl_text(domain, objects + "(:init (in t1 home) (near c1) (near t1) (near home))")));
  struct Case {
    std::string problem;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(:init (in home t1))",
       "ParserError: (in home t1): argument 1, home, is a place, where in takes a truck at line "
       "10"},
      {"(:init\n(parked c1))",
       "ParserError: (parked c1): argument 1, c1, is a car, where parked takes a vehicle at line "
       "11"},
      {"(:init (near b1))",
       "ParserError: (near b1): argument 1, b1, is a crate, where near takes (either vehicle "
       "place) at line 10"},
      {"(:goal (in t1))", "ParserError: (in t1): in takes 2 arguments, not 1 at line 10"},
      {"(:goal (parked c1 c1))",
       "ParserError: (parked c1 c1): parked takes 1 argument, not 2 at line 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    EXPECT_EQ(parse_error(pddl_text(domain, objects + c.problem)), c.error);
  }
  const std::string back =
      "(:durative-action back :parameters (?c - car)\n"
      ":duration (= ?duration 1) :condition (at start (parked ?c))\n"
      ":effect (at end (in ?c home)))\n";
  EXPECT_EQ(parse_error(pddl_text(domain + back, objects)),
            "ParserError: (parked ?c): argument 1, ?c, is a car, where parked takes a vehicle at "
            "line 8");
}

// A goal is a condition: a number or arithmetic anywhere below its "and",
// "or" and "not" is refused at the line of the part that holds it.
TEST_F(PddlReaderTest, GoalPartsAreConditions) {
  const std::string domain =
      "(:types truck place)\n"
      "(:predicates (in ?t - truck ?p - place))\n"
      "(:durative-action go :parameters (?t - truck ?p - place) :duration (= ?duration 1)\n"
      ":condition (at start (in ?t ?p))\n"
      ":effect (at end (in ?t ?p)))\n";
  const std::string objects = "(:objects t1 - truck home - place)\n";
  EXPECT_NO_THROW(parse(pddl_text(domain, objects + "(:goal (and (in t1 home) (not (= 1 2))))")));
  struct Case {
    std::string goal;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"(:goal 0.5)", "ParserError: a part of the goal is a number, not a condition at line 10"},
      {"(:goal (and (in t1 home)\n0.5))",
       "ParserError: a part of the goal is a number, not a condition at line 11"},
      {"(:goal (and (in t1 home)\n(or (in t1 home)\n(not (+ 1 2)))))",
       "ParserError: a part of the goal is a sum (+ ...), not a condition at line 12"},
      {"(:goal (and (in t1 home)\n(-in t1)))",
       "ParserError: a part of the goal is a subtraction (- ...), not a condition at line 11"},
      {"(:goal (not ?duration))",
       "ParserError: a part of the goal is ?duration, not a condition at line 10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.goal);
    EXPECT_EQ(parse_error(pddl_text(domain, objects + c.goal)), c.error);
  }
}

class PddlFileTest : public PddlReaderTest {
 protected:
  std::string write(const std::string& name, const std::string& text) {
    return folder_.write(name, text);
  }

  const ScratchFolder folder_;
};

TEST_F(PddlFileTest, ReadsADomainFileAndAProblemFileAsOneStream) {
  ConcatIfStream files({write("domain.pddl", kMoveDomain), write("problem.pddl", kMoveProblem)});
  auto problem = reader.parse(*files.input_);
  EXPECT_EQ(problem->actions.size(), 1u);
  EXPECT_EQ(problem->expressions.size(), 5u);
}

// The read end of a pipe as a path, like a shell's process substitution, fed
// by a thread of its own that closes the pipe when the text is written. A
// reader that stops early makes the writer give up (SIGPIPE is blocked in the
// writer, so its write fails instead).
class PipeFeed {
 public:
  explicit PipeFeed(std::string text) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("no pipe");
    read_end_ = ends[0];
    writer_ = std::thread([text = std::move(text), write_end = ends[1]] {
      sigset_t broken_pipe;
      sigemptyset(&broken_pipe);
      sigaddset(&broken_pipe, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &broken_pipe, nullptr);
      for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(write_end, text.data() + done, text.size() - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
      }
      ::close(write_end);
    });
  }
  ~PipeFeed() {
    ::close(read_end_);
    writer_.join();
  }
  std::string path() const { return "/dev/fd/" + std::to_string(read_end_); }

 private:
  int read_end_ = -1;
  std::thread writer_;
};

TEST_F(PddlFileTest, DomainAndProblemReadFromPipesAsFromFiles) {
  // Longer than a pipe holds, so each pipe is drained while it is written.
  const std::string padding = "; " + std::string(100000, '-') + "\n";
  const std::string domain = kMoveDomain + padding;
  const std::string problem = padding + kMoveProblem;
  Environment from_files_env;
  const std::string expected = text_of(parse_pddl_files(
      from_files_env, write("domain.pddl", domain), write("problem.pddl", problem)));

  {
    Environment pipes_env;
    PipeFeed domain_pipe(domain), problem_pipe(problem);
    EXPECT_EQ(text_of(parse_pddl_files(pipes_env, domain_pipe.path(), problem_pipe.path())),
              expected);
  }
  {
    Environment mixed_env;
    PipeFeed domain_pipe(domain);
    EXPECT_EQ(text_of(parse_pddl_files(mixed_env, domain_pipe.path(), write("p.pddl", problem))),
              expected);
  }
  {
    // Both on one pipe, as both on standard input: the domain's read takes
    // the whole text and the problem's finds the pipe at its end.
    Environment one_pipe_env;
    PipeFeed both(domain + problem);
    EXPECT_EQ(text_of(parse_pddl_files(one_pipe_env, both.path(), both.path())), expected);
  }
}

TEST_F(PddlFileTest, AFileThatOpensButCannotBeReadFails) {
  auto folder = folder_ / "not_a_file";
  std::filesystem::create_directories(folder);
  ConcatIfStream alone({folder.string()});
  EXPECT_EQ(error_text([&] { reader.parse(*alone.input_); }),
            "ParserError: The input cannot be read");
  ConcatIfStream after_domain({write("domain.pddl", kMoveDomain), folder.string()});
  EXPECT_EQ(error_text([&] { reader.parse(*after_domain.input_); }),
            "ParserError: The input cannot be read");
}

}  // namespace
}  // namespace dravo::testing
