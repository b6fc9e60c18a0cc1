// Names as a user of PDDL reads them (the command's reading) against names
// with their case (the library's): uses in another case, unknown names, and
// the join of the two files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/environment.hpp"
#include "core/errors.hpp"
#include "model/problem_instance.hpp"
#include "parsers/problem_files.hpp"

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
  EXPECT_EQ(refusal(domain, problem, PddlNames::as_specified),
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

// A domain whose last line is a comment without a line end: the problem's
// first line is not part of the comment.
TEST(PddlNameUsesTest, DomainWithoutFinalLineEndDoesNotSwallowTheProblem) {
  const auto folder = std::filesystem::temp_directory_path() / "dravo_pddl_join";
  std::filesystem::create_directories(folder);
  std::ifstream in(kNames + "trucks_domain.pddl");
  const std::string domain_text((std::istreambuf_iterator<char>(in)), {});
  const std::string domain = (folder / "domain.pddl").string();
  std::ofstream(domain) << domain_text << "; the end";
  const std::string problem = kNames + "trucks_problem.pddl";
  for (const PddlNames names : {PddlNames::as_specified, PddlNames::as_pddl}) {
    Environment env;
    EXPECT_TRUE(parse_pddl_files(env, domain, problem, names)->has_instance("Truck_1"));
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace dravo::testing
