#include <string>

#include "api_test_support.hpp"
#include "core/environment.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::api::testing {
namespace {

using dravo::testing::LogCapture;

class SmtPlanningEntry : public CInterfaceTest {
 protected:
  dravo_problem fixture(const char* name) {
    std::string path = std::string(DRAVO_FIXTURES_DIR) + "/smt/" + name;
    return keep(dravo_parse_anml(env_, path.c_str()));
  }
  long max_horizon() {
    return static_cast<dravo::Environment*>(env_.repr)->configuration.get_integer_value(
        "smt-max-horizon");
  }
};

TEST_F(SmtPlanningEntry, StoresTheHorizonAndReturnsThePlan) {
  dravo_problem problem = fixture("one_action.anml");
  {
    LogCapture log(3);
    dravo_ttplan none = dravo_do_smt_planning(problem, 2);
    EXPECT_EQ(dravo_ttplan_is_error(none), 1);
    EXPECT_EQ(message(), "<none>");
    EXPECT_EQ(log.text().find("[SMTPlanner]"), std::string::npos);
    EXPECT_EQ(max_horizon(), 2);
  }
  LogCapture log(3);
  dravo_ttplan plan = keep(dravo_do_smt_planning(problem, 10), dravo_ttplan_destroy);
  ASSERT_EQ(dravo_ttplan_is_error(plan), 0) << message();
  EXPECT_EQ(dravo_ttplan_get_size(plan), 1);
  EXPECT_EQ(max_horizon(), 10);
  std::string text = log.text();
  EXPECT_NE(text.find("[SMTPlanner] h: 4\n"), std::string::npos);
  EXPECT_EQ(text.find("[SMTPlanner] h: 5"), std::string::npos);
}

TEST_F(SmtPlanningEntry, FailuresBecomeTheLastErrorMessage) {
  dravo_problem problem = fixture("unsolvable.anml");
  dravo::Environment& env = *static_cast<dravo::Environment*>(env_.repr);
  env.configuration.set_value("smt-optimal", true);
  dravo_ttplan none = dravo_do_smt_planning(problem, 5);
  EXPECT_EQ(dravo_ttplan_is_error(none), 1);
  EXPECT_EQ(message(), "<none>");
  EXPECT_EQ(max_horizon(), 5);
  EXPECT_EQ(dravo_ttplan_is_error(dravo_do_smt_planning(dravo_problem{}, 5)), 1);
  EXPECT_NE(message(), "<none>");
}

}  // namespace
}  // namespace dravo::api::testing
