// PDDL text of problems: the layout, what the text cannot say, and texts
// read back with the library's own PDDL reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "encoders/pddl_printer.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "support/dravo_test_support.hpp"
#include "support/scratch_folder.hpp"

namespace dravo::testing {
namespace {

// Prints the domain into a string.
std::string domain_of(PddlPrinter& printer) {
  std::ostringstream out;
  printer.print_domain(out);
  return out.str();
}

// Prints the problem into a string.
std::string problem_of(PddlPrinter& printer) {
  std::ostringstream out;
  printer.print_problem(out);
  return out.str();
}

// The text without the reader's prefixes, each section's lines (closing
// parentheses at the ends left out) in sorted order.
std::string normalised(std::string text) {
  // Removes the prefixes that the PDDL reader adds to parameter and action names, so reprinted
  // text compares with what was first written.
  for (const std::string prefix : {"_param_", "action_"}) {
    // After an erase the search resumes at the same position, because the following text has
    // shifted into it.
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
      text.erase(at, prefix.size());
    }
  }
  // Starts with one section that collects the lines before the first indented entry.
  std::vector<std::vector<std::string>> sections(1);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && line.back() == ')') line.pop_back();
    // A line starting with four spaces and ( opens a new section, one per top-level entry such as
    // (:predicates or (:durative-action.
    if (line.rfind("    (", 0) == 0) sections.emplace_back();
    sections.back().push_back(line);
  }
  std::string result;
  for (auto& section : sections) {
    // Each section's header line stays first and the rest are sorted, so entries written in
    // another order still compare equal. For example, a (:predicates section with (q) before (p)
    // comes out with (p) first.
    std::sort(section.begin() + (section.size() > 1 ? 1 : 0), section.end());
    for (const auto& line : section) result += line + "\n";
  }
  return result;
}

class PddlPrinterTest : public ::testing::Test {
 protected:
  using ProblemPtr = std::shared_ptr<model::ProblemInstanceImpl>;

  // Wraps body in a temporal expression over a point interval at point.
  Node* at(Node* point, Node* body) {
    return ef.make_temporal_expression(ef.make_point_interval(point), body);
  }
  // Wraps body in a temporal expression over the given interval.
  Node* over(Node* interval, Node* body) { return ef.make_temporal_expression(interval, body); }
  // Shorthand for an integer constant.
  Node* number(long value) { return ef.make_integer_constant(integer(value)); }

  // Writes both texts, reads them back and prints them again.
  std::pair<std::string, std::string> reprinted(PddlPrinter& printer) {
    const ScratchFolder scratch;
    const std::string domain = scratch.write("domain.pddl", domain_of(printer));
    const std::string problem = scratch.write("problem.pddl", problem_of(printer));
    // A separate environment, so the reread problem builds its own objects apart from env.
    Environment other;
    // Uses the same domain and problem names as the printers in the tests, so the header lines can
    // compare equal.
    PddlPrinter again(parse_pddl_files(other, domain, problem), "pddldomain", "pddlproblem");
    return {domain_of(again), problem_of(again)};
  }

  Environment env;
  model::ModelFactory& mf = *env.model_factory;
  model::ExpressionFactory& ef = env.expression_factory;
  // p is boolean and f is rational, the two fluent types the printer accepts.
  std::shared_ptr<model::FluentImpl> p = mf.make_fluent("p", mf.make_boolean_type(), {}, {});
  std::shared_ptr<model::FluentImpl> f = mf.make_fluent("f", mf.make_rational_type(), {}, {});
  Node* start = ef.make_start_anchor();
  Node* end = ef.make_end_anchor();
};

TEST_F(PddlPrinterTest, ConditionsOverIntervalsAndNumbers) {
  // Assigns 1/2 to f, to check decimal printing of an effect value.
  Node* half = ef.make_assign(ef.make_fluent_reference(f, {}),
                              ef.make_rational_constant(rational(integer(1), integer(2))));
  Node* ref_p = ef.make_fluent_reference(p, {});
  // Duration 4, p over the closed interval, not p over the right-open interval, and the end
  // effect.
  auto a = mf.make_action(
      "a", {}, false, {},
      {ef.make_equals(ef.make_duration_anchor(), number(4)),
       over(ef.make_closed_interval(start, end), ref_p),
       over(ef.make_right_open_interval(start, end), ef.make_not(ref_p)), at(end, half)},
      {});
  auto problem = mf.make_problem_instance({a}, {p, f}, {}, {}, {}, {}, {}, {});
  PddlPrinter printer(problem, "d", "q");
  const std::string text = domain_of(printer);
  // An equality on the duration anchor becomes the :duration entry.
  EXPECT_NE(text.find("        :duration (= ?duration 4)\n"), std::string::npos) << text;
  // The closed interval splits into at start, over all and at end conditions.
  EXPECT_NE(text.find("            (and (at start (p))\n"
                      "                (over all (p))\n"
                      "                (at end (p)))\n"),
            std::string::npos)
      << text;
  // The right-open interval gives at start and over all but no at end.
  EXPECT_NE(text.find("            (and (at start (not (p)))\n"
                      "                (over all (not (p))))\n"),
            std::string::npos)
      << text;
  // 1/2 prints as the decimal 0.5.
  EXPECT_NE(text.find("(at end (= (f) 0.5))"), std::string::npos) << text;
  // With no objects, initial values or goals, the problem holds only its :domain line.
  EXPECT_EQ(problem_of(printer), "(define (problem q)\n    (:domain d)\n)\n");
}

// Numbers as other PDDL readers take them: exact decimals where the decimal
// form ends, quotients where it does not, negative values as differences;
// every form reads back to the text it was written as.
TEST_F(PddlPrinterTest, NumbersPrintAsDecimalsOrQuotients) {
  Node* ref_f = ef.make_fluent_reference(f, {});
  // Builds n/d by dividing rationals, so the value is reduced: 10/1 prints as 10.
  auto fraction = [&](long n, long d) {
    return ef.make_rational_constant(rational(n) / rational(d));
  };
  // Denominators like 8 and 20 have only the factors 2 and 5, so their decimals end; 1/3 and 7/6
  // become quotients. Negative values become a difference from 0, such as -1/4 printing as (- 0
  // 0.25).
  const std::vector<std::pair<Node*, std::string>> cases = {
      {fraction(3, 2), "1.5"},
      {fraction(1, 8), "0.125"},
      {fraction(1, 20), "0.05"},
      {fraction(1, 3), "(/ 1 3)"},
      {fraction(7, 6), "(/ 7 6)"},
      {fraction(-1, 4), "(- 0 0.25)"},
      {fraction(-2, 3), "(- 0 (/ 2 3))"},
      {number(12), "12"},
      {fraction(10, 1), "10"},
      {fraction(1, 10000), "0.0001"},
  };
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Each case gets its own action, so each value shows up in its own end effect. Every duration
    // is 1/3, so a quotient in :duration is checked too.
    actions.push_back(mf.make_action("set" + std::to_string(i), {}, false, {},
                                     {ef.make_equals(ef.make_duration_anchor(), fraction(1, 3)),
                                      at(end, ef.make_assign(ref_f, cases[i].first))},
                                     {}));
  }
  // The initial value -5/2 checks a negative number in the problem text.
  auto problem = mf.make_problem_instance(
      actions, {f}, {}, {}, {}, {at(start, ef.make_assign(ref_f, fraction(-5, 2)))}, {}, {});
  PddlPrinter printer(problem, "pddldomain", "pddlproblem");
  const std::string domain = domain_of(printer);
  for (const auto& [value, text] : cases) {
    EXPECT_NE(domain.find("(at end (= (f) " + text + "))"), std::string::npos) << text << "\n"
                                                                               << domain;
  }
  EXPECT_NE(domain.find(":duration (= ?duration (/ 1 3))"), std::string::npos) << domain;
  EXPECT_NE(problem_of(printer).find("(= (f) (- 0 2.5))"), std::string::npos);
  // Reading the texts back and printing them again must give the same lines up to normalised().
  auto [again, text] = reprinted(printer);
  EXPECT_EQ(normalised(again), normalised(domain));
  EXPECT_EQ(normalised(text), normalised(problem_of(printer)));
}

// PDDL wants both sections of a durative action, empty or not.
TEST_F(PddlPrinterTest, EmptySectionsAreEmptyConjunctions) {
  Node* ref_p = ef.make_fluent_reference(p, {});
  // With only a duration, idle has neither a condition nor an effect.
  auto idle = mf.make_action("idle", {}, false, {},
                             {ef.make_equals(ef.make_duration_anchor(), number(1))}, {});
  // touch has an effect but no condition.
  auto touch = mf.make_action("touch", {}, false, {},
                              {ef.make_equals(ef.make_duration_anchor(), number(2)),
                               at(end, ef.make_assign(ref_p, ef.make_boolean_constant(true)))},
                              {});
  // look has a condition but no effect.
  auto look =
      mf.make_action("look", {}, false, {},
                     {ef.make_equals(ef.make_duration_anchor(), number(3)), at(start, ref_p)}, {});
  auto problem = mf.make_problem_instance(
      {idle, touch, look}, {p}, {}, {}, {},
      {at(start, ef.make_assign(ref_p, ef.make_boolean_constant(false))), at(end, ref_p)}, {}, {});
  PddlPrinter printer(problem, "pddldomain", "pddlproblem");
  const std::string domain = domain_of(printer);
  // Both empty sections print as (and), not left out.
  EXPECT_NE(domain.find("(:durative-action idle\n"
                        "        :parameters ()\n"
                        "        :duration (= ?duration 1)\n"
                        "        :condition (and)\n"
                        "        :effect (and)\n"
                        "    )\n"),
            std::string::npos)
      << domain;
  EXPECT_NE(domain.find("(:durative-action touch\n        :parameters ()\n"
                        "        :duration (= ?duration 2)\n        :condition (and)\n"
                        "        :effect (and\n"),
            std::string::npos)
      << domain;
  // look's last condition is followed directly by its empty effect.
  EXPECT_NE(domain.find("(at start (p))\n        )\n        :effect (and)\n    )\n"),
            std::string::npos)
      << domain;
  auto [again, text] = reprinted(printer);
  EXPECT_EQ(normalised(again), normalised(domain));
  EXPECT_EQ(normalised(text), normalised(problem_of(printer)));
}

// Numeric functions need their requirement in other PDDL parsers; a domain
// without functions keeps the requirements line as it was.
TEST_F(PddlPrinterTest, FunctionsAreDeclaredAsARequirement) {
  // The requirements line of a domain that has no numeric fluents.
  const std::string plain =
      "    (:requirements :equality :strips :typing :durative-actions :negative-preconditions";
  // p alone, both p and f, and f alone: the :fluents requirement appears only when a rational
  // fluent is present.
  for (const auto& [fluents, line] :
       std::vector<std::pair<std::vector<std::shared_ptr<model::FluentImpl>>, std::string>>{
           {{p}, plain + ")\n"}, {{p, f}, plain + " :fluents)\n"}, {{f}, plain + " :fluents)\n"}}) {
    PddlPrinter printer(mf.make_problem_instance({}, fluents, {}, {}, {}, {}, {}, {}), "d", "q");
    const std::string text = domain_of(printer);
    // Takes the text up to the second newline, that is the define line and the requirements line.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "(define (domain d)\n" + line);
  }
}

TEST_F(PddlPrinterTest, RefusalsLeaveWhatWasWritten) {
  // An integer fluent, which the printer refuses.
  auto count = mf.make_fluent("count", mf.make_integer_type(), {}, {});
  // The start effect is an increase, for which the expression printer has no case.
  auto bump =
      mf.make_action("bump", {}, false, {},
                     {ef.make_assign(ef.make_duration_anchor(), number(1)),
                      at(start, ef.make_increase(ef.make_fluent_reference(f, {}), number(1)))},
                     {});
  // The ) makes the action name unusable in PDDL.
  auto odd = mf.make_action("odd)name", {}, false, {}, {}, {});
  struct Case {
    ProblemPtr problem;
    std::string message;
    std::string written;
  };
  // written is text that must already be in the stream when the refusal happens. The empty entry
  // means nothing at all was written, because the name is checked first.
  const std::vector<Case> cases = {
      {mf.make_problem_instance({}, {count}, {}, {}, {}, {}, {}, {}),
       "The type of a fluent has to be boolean or rational only!",
       "(define (domain d)\n    (:requirements :equality :strips :typing :durative-actions "
       ":negative-preconditions)\n    (:predicates"},
      {mf.make_problem_instance({bump}, {f}, {}, {}, {}, {}, {}, {}),
       "Unknown Node type Encountered in Pddl Expression Printing", "(:durative-action bump"},
      {mf.make_problem_instance({odd}, {f}, {}, {}, {}, {}, {}, {}),
       "Not a PDDL name: the action 'odd)name'", ""},
  };
  for (const auto& c : cases) {
    PddlPrinter printer(c.problem, "d", "q");
    std::ostringstream out;
    EXPECT_EQ(error_text([&] { printer.print_domain(out); }), "InternalError: " + c.message);
    // Searching for an empty string always succeeds, so the empty case is checked on its own
    // below.
    EXPECT_NE(out.str().find(c.written), std::string::npos) << out.str();
    if (c.written.empty()) {
      EXPECT_EQ(out.str(), "");
    }
  }
}

TEST_F(PddlPrinterTest, ABuiltProblemReadsBackAsItWasWritten) {
  // A typed problem with parameters, objects, an initial state and a goal, to exercise the reader
  // on everything the printer writes.
  auto truck = mf.make_user_type("truck");
  auto place = mf.make_user_type("place");
  auto t1 = mf.make_instance("t1", truck);
  auto home = mf.make_instance("home", place);
  auto shop = mf.make_instance("shop", place);
  // located takes a truck and a place, and fuel takes a truck.
  auto at_place = mf.make_fluent("located", mf.make_boolean_type(), {},
                                 {std::make_shared<model::ParameterImpl>("t", truck),
                                  std::make_shared<model::ParameterImpl>("l", place)});
  auto fuel = mf.make_fluent("fuel", mf.make_rational_type(), {},
                             {std::make_shared<model::ParameterImpl>("t", truck)});
  // drive has its own parameter objects, separate from the fluents' parameters of the same name.
  auto t = std::make_shared<model::ParameterImpl>("t", truck);
  auto from = std::make_shared<model::ParameterImpl>("from", place);
  auto to = std::make_shared<model::ParameterImpl>("to", place);
  Node* rt = ef.make_parameter_reference(t);
  Node* at_from = ef.make_fluent_reference(at_place, {rt, ef.make_parameter_reference(from)});
  Node* at_to = ef.make_fluent_reference(at_place, {rt, ef.make_parameter_reference(to)});
  Node* fuel_t = ef.make_fluent_reference(fuel, {rt});
  // drive has duration 3, a start condition, fuel at least 1 over the open interval, a negated end
  // condition, and start and end effects, including a fuel decrement.
  auto drive =
      mf.make_action("drive", {}, false, {t, from, to},
                     {ef.make_assign(ef.make_duration_anchor(), number(3)), at(start, at_from),
                      over(ef.make_open_interval(start, end), ef.make_ge(fuel_t, number(1))),
                      at(end, ef.make_not(at_to)),
                      at(start, ef.make_assign(at_from, ef.make_boolean_constant(false))),
                      at(end, ef.make_assign(at_to, ef.make_boolean_constant(true))),
                      at(end, ef.make_assign(fuel_t, ef.make_minus(fuel_t, number(1))))},
                     {});
  Node* t1_ref = ef.make_instance_reference(t1);
  // t1 starts at home with fuel 5, and the goal is t1 at shop at the end.
  auto problem = mf.make_problem_instance(
      {drive}, {at_place, fuel}, {}, {t1, home, shop}, {truck, place},
      {at(start, ef.make_assign(
                     ef.make_fluent_reference(at_place, {t1_ref, ef.make_instance_reference(home)}),
                     ef.make_boolean_constant(true))),
       at(start, ef.make_assign(ef.make_fluent_reference(fuel, {t1_ref}), number(5))),
       at(end, ef.make_fluent_reference(at_place, {t1_ref, ef.make_instance_reference(shop)}))},
      {}, {});
  PddlPrinter printer(problem, "pddldomain", "pddlproblem");
  auto [domain, text] = reprinted(printer);
  EXPECT_EQ(normalised(domain), normalised(domain_of(printer)));
  EXPECT_EQ(normalised(text), normalised(problem_of(printer)));
  // The open interval prints only its over all part.
  EXPECT_NE(domain_of(printer).find("(over all (>= (fuel ?t) 1))"), std::string::npos);
}

TEST_F(PddlPrinterTest, ACompetitionProblemReadsBackAsItWasWritten) {
  // Reuses the benchmark problem from the LTL test, this time for a PDDL round trip.
  const std::string folder = std::string(DRAVO_BENCH_DIR) + "/temporal/matchcellar-2011";
  PddlPrinter printer(parse_pddl_files(env, folder + "/domain.pddl", folder + "/instance-1.pddl"),
                      "pddldomain", "pddlproblem");
  auto [domain, text] = reprinted(printer);
  EXPECT_EQ(normalised(domain), normalised(domain_of(printer)));
  EXPECT_EQ(normalised(text), normalised(problem_of(printer)));
  // Its duration of 5 survives the round trip.
  EXPECT_NE(domain.find(":duration (= ?duration 5)"), std::string::npos);
}

// The competition problems kept among the fixtures, and more instances of
// the same domains among the benchmarks' data.
TEST_F(PddlPrinterTest, CompetitionProblemsReadBackAsTheyWereWritten) {
  // Pairs of domain and instance files: each domain's copy among the fixtures, plus its third
  // instance among the benchmark data.
  std::vector<std::pair<std::string, std::string>> files;
  const std::string fixtures = std::string(DRAVO_FIXTURES_DIR) + "/pddl/bench/";
  const std::string data = std::string(DRAVO_BENCH_DIR) + "/temporal/";
  for (const char* domain : {"crewplanning-2008", "floortile-2011", "matchcellar-2011",
                             "parking-2011", "pegsol-2008", "satellite-time-simple"}) {
    const std::string own = fixtures + domain;
    // parking-2011 uses instance-2 among the fixtures, while every other domain uses instance-1.
    const char* instance =
        std::string(domain) == "parking-2011" ? "/instance-2.pddl" : "/instance-1.pddl";
    files.emplace_back(own + "/domain.pddl", own + instance);
    files.emplace_back(data + domain + "/domain.pddl", data + domain + "/instance-3.pddl");
  }
  for (const auto& [domain_file, problem_file] : files) {
    // A fresh environment for each pair, so problems read earlier leave nothing behind in the
    // factories used next.
    Environment own;
    PddlPrinter printer(parse_pddl_files(own, domain_file, problem_file), "pddldomain",
                        "pddlproblem");
    auto [domain, text] = reprinted(printer);
    // The problem file is streamed on failure, to show which pair broke.
    EXPECT_EQ(normalised(domain), normalised(domain_of(printer))) << problem_file;
    EXPECT_EQ(normalised(text), normalised(problem_of(printer))) << problem_file;
  }
}

}  // namespace
}  // namespace dravo::testing
