// Names as a user of PDDL reads them (the command's reading) against names
// with their case (the library's): uses in another case, '-' against '_',
// variables, unknown names, and the join of the two files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/action.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"
#include "support/dravo_test_support.hpp"
#include "support/scratch_folder.hpp"

namespace dravo::testing {
namespace {

const std::string kNames = std::string(DRAVO_FIXTURES_DIR) + "/pddl_names/";

std::string refusal(const std::string& domain, const std::string& problem, PddlNames names) {
  Environment env;
  try {
    parse_pddl_files(env, domain, problem, names);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "read";
}

TEST(PddlNameUsesTest, ObjectInAnotherCaseIsItsDeclarationOnlyWhenReadAsPddl) {
  const std::string domain = kNames + "trucks_domain.pddl";
  const std::string problem = kNames + "trucks_object_case.pddl";
  EXPECT_EQ(refusal(domain, problem, PddlNames::as_written),
            "InternalError: Not implemented 'unresolved_symbol': unresolved<truck_1>");
  Environment env;
  const auto read = parse_pddl_files(env, domain, problem, PddlNames::as_pddl);
  EXPECT_TRUE(read->has_instance("Truck_1"));
  EXPECT_FALSE(read->has_instance("truck_1"));
}

TEST(PddlNameUsesTest, UnknownNamesNameTheFileAndLine) {
  const std::string domain = kNames + "trucks_domain.pddl";
  const struct {
    const char* problem;
    const char* message;
  } cases[] = {
      {"trucks_object_typo.pddl", "trucks_object_typo.pddl:4: unknown object site-bb"},
      {"trucks_predicate_typo.pddl", "trucks_predicate_typo.pddl:5: unknown predicate lnk"},
      {"trucks_type_typo.pddl", "trucks_type_typo.pddl:4: unknown type plase"},
      {"trucks_case_twins.pddl",
       "trucks_case_twins.pddl:4: the names depot-A and depot-a differ only in case, which PDDL "
       "does not tell apart"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(refusal(domain, kNames + c.problem, PddlNames::as_pddl),
              "ParserError: " + kNames + c.message);
  }
  EXPECT_EQ(
      refusal(kNames + "trucks_variable_typo_domain.pddl", kNames + "trucks_problem.pddl",
              PddlNames::as_pddl),
      "ParserError: " + kNames + "trucks_variable_typo_domain.pddl:8: unknown variable ?to-place");
  EXPECT_EQ(
      refusal(kNames + "speed_domain.pddl", kNames + "speed_problem.pddl", PddlNames::as_pddl),
      "ParserError: " + kNames + "speed_domain.pddl:8: unknown function sped");
}

// The dashes fixtures with one text of one file replaced, in a scratch
// folder of their own: the domain and problem paths.
struct DashesVariant {
  ScratchFolder folder;
  std::string domain = (folder / "domain.pddl").string();
  std::string problem = (folder / "problem.pddl").string();
};

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

DashesVariant dashes_variant(bool in_domain, const std::string& from, const std::string& to) {
  DashesVariant paths;
  std::string domain = file_text(kNames + "dashes_domain.pddl");
  std::string problem = file_text(kNames + "dashes_problem.pddl");
  std::string& changed = in_domain ? domain : problem;
  const auto at = changed.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) changed.replace(at, from.size(), to);
  std::ofstream(paths.domain) << domain;
  std::ofstream(paths.problem) << problem;
  return paths;
}

// '-' and '_' are different characters in PDDL names: a use that differs
// from every declaration there is unknown, whatever kind of name it is.
TEST(PddlNameUsesTest, DashAndUnderscoreAreDifferentCharacters) {
  const bool domain = true;
  const bool problem = false;
  const struct {
    bool in_domain;
    const char* from;
    const char* to;
    const char* message;  // after the file's path
  } cases[] = {
      {problem, "(link depot-A site_b)", "(link depot-A site-b)", ":4: unknown object site-b"},
      {problem, "(truck-at Truck-1 depot-A)", "(truck-at Truck_1 depot-A)",
       ":4: unknown object Truck_1"},
      {problem, "(truck-at Truck-1 site_b)", "(truck-at TRUCK-1 SITE-B)",
       ":5: unknown object SITE-B"},
      {problem, "(truck-at Truck-1 depot-A)", "(truck_at Truck-1 depot-A)",
       ":4: unknown predicate truck_at"},
      {problem, "(= (fuel-level Truck-1) 2)", "(= (fuel_level Truck-1) 2)",
       ":4: unknown function fuel_level"},
      {problem, "Truck-1 - road-truck", "Truck-1 - road_truck", ":3: unknown type road_truck"},
      {domain, "(at start (truck-at ?t ?from-loc))", "(at start (truck_at ?t ?from-loc))",
       ":9: unknown predicate truck_at"},
      {domain, "(over all (link ?from-loc ?to))", "(over all (link ?from_loc ?to))",
       ":9: unknown variable ?from_loc"},
  };
  for (const auto& c : cases) {
    const DashesVariant paths = dashes_variant(c.in_domain, c.from, c.to);
    EXPECT_EQ(refusal(paths.domain, paths.problem, PddlNames::as_pddl),
              "ParserError: " + (c.in_domain ? paths.domain : paths.problem) + c.message)
        << c.to;
  }
}

// A variable is read as the parameter it names without case, as every other
// PDDL name is; so is ?duration.
TEST(PddlNameUsesTest, VariablesAreReadWithoutCase) {
  const struct {
    const char* from;
    const char* to;
  } cases[] = {
      {"(at start (truck-at ?t ?from-loc))", "(at start (truck-at ?T ?From-Loc))"},
      {":duration (= ?duration (fuel-level ?t))", ":duration (= ?DURATION (fuel-level ?t))"},
      {":parameters (?t - road-truck", ":parameters (?T - road-truck"},
  };
  for (const auto& c : cases) {
    const DashesVariant paths = dashes_variant(true, c.from, c.to);
    EXPECT_EQ(refusal(paths.domain, paths.problem, PddlNames::as_pddl), "read") << c.to;
  }
  // Each use names the declared parameter.
  const DashesVariant paths =
      dashes_variant(true, "(at end (truck-at ?t ?to))", "(at end (TRUCK-AT ?T ?TO))");
  Environment env;
  const auto read = parse_pddl_files(env, paths.domain, paths.problem, PddlNames::as_pddl);
  const std::string action = text_of(read->actions.at("action_drive_truck"));
  EXPECT_NE(action.find("truck_at(_param_t, _param_to) := true"), std::string::npos) << action;
}

// A domain whose last line is a comment without a line end: the problem's
// first line is not part of the comment.
TEST(PddlNameUsesTest, DomainWithoutFinalLineEndDoesNotSwallowTheProblem) {
  const ScratchFolder folder;
  std::ifstream in(kNames + "trucks_domain.pddl");
  const std::string domain_text((std::istreambuf_iterator<char>(in)), {});
  const std::string domain = (folder / "domain.pddl").string();
  std::ofstream(domain) << domain_text << "; the end";
  const std::string problem = kNames + "trucks_problem.pddl";
  for (const PddlNames names : {PddlNames::as_written, PddlNames::as_pddl}) {
    Environment env;
    EXPECT_TRUE(parse_pddl_files(env, domain, problem, names)->has_instance("Truck_1"));
  }
}

}  // namespace
}  // namespace dravo::testing
