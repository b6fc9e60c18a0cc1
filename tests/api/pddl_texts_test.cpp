// The PDDL texts of a problem, returned and written to files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "api_test_support.hpp"
#include "dravo/api/dravo.h"
#include "support/scratch_folder.hpp"

namespace {

// The exact domain text that PDDL printing produces for p2(). The duration 5, the start condition
// (p) and the end effect (= (f) 3) come from the body of action a.
const char* const kDomain =
    "(define (domain pddldomain)\n"
    "    (:requirements :equality :strips :typing :durative-actions :negative-preconditions"
    " :fluents)\n"
    "    (:predicates\n"
    "        (p))\n"
    "    (:functions\n"
    "        (f))\n"
    "\n"
    "    (:durative-action a\n"
    "        :parameters ()\n"
    "        :duration (= ?duration 5)\n"
    "        :condition (and\n"
    "            (at start (p))\n"
    "        )\n"
    "        :effect (and\n"
    "            (at end (= (f) 3))\n"
    "        )\n"
    "    )\n"
    ")\n";

// The matching problem text: the start assignment of p becomes :init, and the end equality on f
// becomes :goal.
const char* const kProblem =
    "(define (problem pddlproblem)\n"
    "    (:domain pddldomain)\n"
    "\n"
    "    (:init\n"
    "        (p)\n"
    "    )\n"
    "\n"
    "    (:goal\n"
    "        (and\n"
    "            (= (f) 3))\n"
    "    )\n"
    ")\n";

class PddlTexts : public dravo::api::testing::CInterfaceTest {
 protected:
  // Wraps body in a temporal expression at the point given by point; start() and end() supply the
  // anchors most callers pass.
  dravo_expr at(dravo_expr point, dravo_expr body) {
    return dravo_expr_make_temporal_expression(env_, dravo_expr_make_point_interval(env_, point),
                                               body);
  }
  dravo_expr start() { return dravo_expr_make_start_anchor(env_); }
  dravo_expr end() { return dravo_expr_make_end_anchor(env_); }

  // Boolean p, rational f; a with duration := 5, [start] p, [end] f := 3;
  // [start] p := true; goal [end] f == 3. `extra` goes into a's body.
  dravo_problem p2(std::vector<dravo_expr> extra = {}, std::vector<dravo_expr> statements = {}) {
    dravo_fluent p = fluent("p", boolean());
    dravo_fluent f = fluent("f", keep(dravo_rational_type(env_)));
    // The duration assignment, the start condition and the end effect come in this order, with
    // extra appended after them.
    std::vector<dravo_expr> body = {
        dravo_expr_make_assign(env_, dravo_expr_make_duration_anchor(env_), integer(5)),
        at(start(), reference(p)),
        at(end(), dravo_expr_make_assign(env_, reference(f), integer(3)))};
    body.insert(body.end(), extra.begin(), extra.end());
    dravo_action a = action("a", body);
    statements.push_back(
        at(start(), dravo_expr_make_assign(env_, reference(p), dravo_expr_make_true(env_))));
    statements.push_back(at(end(), dravo_expr_make_equals(env_, reference(f), integer(3))));
    dravo_fluent fluents[] = {p, f};
    // One action and two fluents; the other groups are null with a count of 0.
    return keep(dravo_problem_new(env_, &a, 1, fluents, 2, nullptr, 0, nullptr, 0, nullptr, 0,
                                  statements.data(), static_cast<int>(statements.size())));
  }

  // Frees the returned text and maps null to "<null>".
  static std::string pddl(dravo_problem problem) {
    char* text = dravo_problem_get_pddl(problem);
    std::string result = text == nullptr ? "<null>" : text;
    free(text);
    return result;
  }
  static std::string file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(PddlTexts, DomainAndProblemOfASmallProblem) {
  dravo_problem problem = p2();
  ASSERT_EQ(message(), "<none>");
  // dravo_problem_get_pddl joins both texts under "Domain:" and "Problem:" headers, each text
  // followed by a newline.
  EXPECT_EQ(pddl(problem), std::string("Domain:\n") + kDomain + "\nProblem:\n" + kProblem + "\n");

  const dravo::testing::ScratchFolder scratch;
  const std::string domain_path = scratch / "domain.pddl";
  const std::string problem_path = scratch / "problem.pddl";
  // The written files hold the two texts alone, without headers.
  ASSERT_EQ(dravo_dump_pddl(problem, domain_path.c_str(), problem_path.c_str()), 0);
  EXPECT_EQ(file(domain_path), kDomain);
  EXPECT_EQ(file(problem_path), kProblem);

  // A problem that cannot be printed leaves the files as they were.
  dravo_fluent n = fluent("n", integer_type());
  dravo_problem bad = keep(
      dravo_problem_new(env_, nullptr, 0, &n, 1, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0));
  EXPECT_EQ(dravo_dump_pddl(bad, domain_path.c_str(), problem_path.c_str()), -1);
  // PDDL printing accepts only boolean and rational fluents, so an integer fluent makes the dump
  // fail, and the domain file keeps its earlier text.
  EXPECT_EQ(message(), "InternalError: The type of a fluent has to be boolean or rational only!");
  EXPECT_EQ(file(domain_path), kDomain);

  dravo_reset_error_message();
  const std::string nowhere = scratch / "missing" / "problem.pddl";
  // The problem path lies in a missing folder, so dravo_dump_pddl returns -1 with the open
  // message.
  EXPECT_EQ(dravo_dump_pddl(problem, domain_path.c_str(), nowhere.c_str()), -1);
  EXPECT_EQ(message(), "Unable to open file '" + nowhere + "' for writing!");
}

TEST_F(PddlTexts, StatementsInsideActionsAreCompiledAway) {
  const std::string path = std::string(DRAVO_FIXTURES_DIR) + "/compilers/intermediate_effects.anml";
  const std::string text = pddl(keep(dravo_parse_anml(env_, path.c_str())));
  ASSERT_EQ(message(), "<none>");
  // Statements inside the fixture's actions come out as extra durative actions; only these
  // fragments are checked, not the whole text.
  for (const char* part :
       {"(:durative-action move_c\n", "(:durative-action move_e2\n", ":duration (= ?duration 0.02)",
        "(over all (f_c ?r))", "(at start (half ?r))", "(ok r1)"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
  }
}

TEST_F(PddlTexts, WhatPddlCannotSayIsRefused) {
  // A duration somewhere in [1, 2], placed in the action's body through p2's extra.
  dravo_expr uncertain =
      dravo_expr_make_in_assign(env_, dravo_expr_make_duration_anchor(env_),
                                dravo_expr_make_closed_interval(env_, integer(1), integer(2)));
  dravo_fluent q = fluent("q", boolean());
  struct Case {
    dravo_problem problem;
    std::string message;
  };
  // Each problem holds one thing this PDDL printing refuses: a goal at start, an assignment at
  // time 3, and an uncertain duration.
  const std::vector<Case> cases = {
      {p2({}, {at(start(), reference(q))}), "Not-end goals are forbidden!"},
      {p2({},
          {at(integer(3), dravo_expr_make_assign(env_, reference(q), dravo_expr_make_true(env_)))}),
       "Not-start assigns are forbidden!"},
      {p2({uncertain}), "The problem contains an expression operator kindthat is forbidden!"},
  };
  for (const auto& c : cases) {
    dravo_reset_error_message();
    // Printing returns null and leaves the reason prefixed with InternalError.
    EXPECT_EQ(dravo_problem_get_pddl(c.problem), nullptr);
    EXPECT_EQ(message(), "InternalError: " + c.message);
  }
  dravo_reset_error_message();
  // An error problem is refused with the deref message.
  EXPECT_EQ(dravo_problem_get_pddl(dravo_problem{}), nullptr);
  EXPECT_EQ(message(), "InternalError: Error-object passed to deref function");
}

}  // namespace
