// A structured problem read from ANML, flattened and ground; a plan read over
// the ground problem maps back to the caller's own actions and objects.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "compilers/flattener.hpp"
#include "compilers/grounder.hpp"
#include "core/environment.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/function_value.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "parsers/anml_parser.hpp"
#include "parsers/problem_files.hpp"
#include "plans/time_triggered_plan.hpp"
#include "plans/ttp_parser.hpp"
#include "support/dravo_test_support.hpp"

namespace dravo::testing {
namespace {

// The robots fixture is flattened and then ground. A plan written over the ground names is mapped
// back through the grounder first and the flattener second, the reverse of the order they were
// applied in.
TEST(StructuredAnmlProblem, GroundPlanReadsBackOnTheCallersActions) {
  Environment env;
  auto problem = parse_anml_file(env, std::string(DRAVO_FIXTURES_DIR) + "/compilers/robots.anml");
  model::Flattener flattener(problem);
  model::Grounder grounder(flattener.get_problem(), false, true);
  auto ground = grounder.get_problem();
  ASSERT_EQ(ground->actions.size(), 6u);

  // Each line gives a start time, a ground action with no arguments, and a bracketed duration. The
  // mapped-back text below keeps the same times and durations.
  std::istringstream text("0: _Robot_move_2() [3]\n3.01: report_1() [1]\n");
  auto ground_plan = TTPParser(env, ground).parse(text);
  auto plan = flattener.map_back(grounder.map_back(ground_plan));

  EXPECT_EQ(text_of(*plan), "0: r1.move(l1, l2) [3]\n3.01: report(r1, l2) [1]\n");
  // Steps are keyed by start time. The step at 0 must point at the caller's own member action of
  // Robot and at the caller's r1 object, not at flat copies of them.
  const auto& moved = std::static_pointer_cast<TimeTriggeredPlan>(plan)->steps.at(rational(0));
  EXPECT_EQ(moved.at(0)->action, problem->user_types.at("Robot")->actions.at("move"));
  EXPECT_EQ(moved.at(0)->instance, problem->instances_by_name.at("r1"));
}

// The type-wide assignment of 7 fills every truck, and t1's own assignment of 10 takes precedence
// for t1.
TEST(StructuredAnmlProblem, TypeWideConstantValueReachesEveryObject) {
  Environment env;
  AnmlParser reader(env);
  std::istringstream text(
      "type Truck with { constant integer capacity; };\n"
      "instance Truck t1, t2, t3;\n"
      "capacity := 7;\n"
      "t1.capacity := 10;\n");
  auto flat = model::Flattener(reader.parse(text)).get_problem();
  auto& ef = env.expression_factory;
  // Flattening turns the member constant into a top-level constant named with its type as a
  // prefix. Its values are keyed by an argument list holding one instance reference.
  const auto& values = flat->constants.at("_Truck_capacity")->value()->assignments();
  auto value_of = [&](const std::string& truck) {
    return values.at({ef.make_instance_reference(flat->instances_by_name.at(truck))});
  };
  // Three entries, one per truck, with nothing left over for the type as a whole.
  EXPECT_EQ(values.size(), 3u);
  EXPECT_EQ(value_of("t1"), ef.make_integer_constant(integer(10)));
  EXPECT_EQ(value_of("t2"), ef.make_integer_constant(integer(7)));
  EXPECT_EQ(value_of("t3"), ef.make_integer_constant(integer(7)));
}

}  // namespace
}  // namespace dravo::testing
