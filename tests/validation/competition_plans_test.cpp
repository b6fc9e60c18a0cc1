// Hand-written plans for competition problems that the PDDL reader accepts.

#include <sstream>
#include <string>

#include "parsers/problem_files.hpp"
#include "validation/validation_test_support.hpp"

namespace dravo::testing {
namespace {

class CompetitionPlans : public ValidationTest {
 protected:
  // The instance of the temporal set `domain` among the benchmarks' data.
  Problem instance(const std::string& domain, int number) {
    const std::string folder = std::string(DRAVO_BENCH_DIR) + "/temporal/" + domain + "/";
    return parse_pddl_files(env, folder + "domain.pddl",
                            folder + "instance-" + std::to_string(number) + ".pddl");
  }
};

// A fuse is mended only while a match burns; each match burns 5 and lights two
// mends of 2 in turn, with 0.001 between dependent happenings.
std::string matchcellar_plan(const std::string& last_mend_start) {
  return "0: action_LIGHT_MATCH(match0) [5]\n"
         "0.001: action_MEND_FUSE(fuse0, match0) [2]\n"
         "2.002: action_MEND_FUSE(fuse1, match0) [2]\n"
         "4.003: action_LIGHT_MATCH(match1) [5]\n"
         "4.004: action_MEND_FUSE(fuse2, match1) [2]\n"
         "6.005: action_MEND_FUSE(fuse3, match1) [2]\n"
         "8.006: action_LIGHT_MATCH(match2) [5]\n"
         "8.007: action_MEND_FUSE(fuse4, match2) [2]\n" +
         last_mend_start + ": action_MEND_FUSE(fuse5, match2) [2]\n";
}

TEST_F(CompetitionPlans, MatchCellarNeedsTheMatchLitThroughEachMend) {
  const Problem problem = instance("matchcellar-2011", 1);
  EXPECT_TRUE(validate(problem, matchcellar_plan("10.008")).valid);

  // The last mend outlasts match2, which goes out at 13.006.
  const ValidationResult late = validate(problem, matchcellar_plan("11.5"));
  EXPECT_FALSE(late.valid);
  EXPECT_EQ(late.violation, "Durative Condition light(match2) is violated at time 27/2");

  // Two mends at once need two free hands.
  const ValidationResult crowded = validate(
      problem, matchcellar_plan("10.008") + "8.007: action_MEND_FUSE(fuse5, match2) [2]\n");
  EXPECT_FALSE(crowded.valid);

  // A fuse left unmended misses the goal.
  std::string unfinished = matchcellar_plan("10.008");
  unfinished.erase(unfinished.rfind("10.008"));
  EXPECT_EQ(validate(problem, unfinished).violation, "Condition mended(fuse5) is violated!");
}

// One instrument, calibrated once, images three directions in turn; written
// as PDDL planners print plans.
std::string satellite_plan(const std::string& first_image_start) {
  return "0.000: (switch_on instrument0 satellite0) [2.000]\n"
         "0.000: (turn_to satellite0 groundstation2 phenomenon6) [5.000]\n"
         "5.001: (calibrate satellite0 instrument0 groundstation2) [5.000]\n"
         "10.002: (turn_to satellite0 phenomenon4 groundstation2) [5.000]\n" +
         first_image_start +
         ": (take_image satellite0 phenomenon4 instrument0 thermograph0) [7.000]\n"
         "22.004: (turn_to satellite0 star5 phenomenon4) [5.000]\n"
         "27.005: (take_image satellite0 star5 instrument0 thermograph0) [7.000]\n"
         "34.006: (turn_to satellite0 phenomenon6 star5) [5.000]\n"
         "39.007: (take_image satellite0 phenomenon6 instrument0 thermograph0) [7.000]\n";
}

TEST_F(CompetitionPlans, SatelliteImagesOnlyWhilePointingAtTheTarget) {
  const Problem problem = instance("satellite-time-simple", 1);
  const TTValidator validator(env, problem);
  const auto read = [&](const std::string& text) {
    std::istringstream in(text);
    return TTPParser(env, problem).parse_either(in);
  };
  EXPECT_TRUE(validator.check_validity(read(satellite_plan("15.003"))));

  // The turn to phenomenon4 ends at 15.002, after the image began.
  const ValidationResult early = validator.validate(read(satellite_plan("15")));
  EXPECT_EQ(early.violation,
            "Durative Condition pointing(satellite0, Phenomenon4) is violated at time 22");
}

}  // namespace
}  // namespace dravo::testing
