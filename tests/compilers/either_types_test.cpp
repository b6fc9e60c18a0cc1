// PDDL's (either a b) from reading to grounding: the objects of the
// alternatives are values of the either type everywhere, while an object of
// an ordinary subtype is still no value of its base.

#include <sstream>

#include "compilers/bounder.hpp"
#include "compilers/flattener.hpp"
#include "compilers/grounder.hpp"
#include "compilers_test_support.hpp"
#include "model/action.hpp"
#include "model/constant.hpp"
#include "model/fluent.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "parsers/pddl_parser.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::testing {
namespace {

using Nodes = std::vector<Node*>;
using Texts = std::vector<std::string>;

// `special` derives from a, and c is unrelated to the either type.
const char* kVisits =
    "(define (domain d) (:requirements :typing :durative-actions)\n"
    "(:types a b c) (:types special - a)\n"
    "(:predicates (p ?x - (either a b)) (q ?x - a) (done ?x - (either a b)))\n"
    "(:durative-action visit :parameters (?x - (either a b)) :duration (= ?duration 2)\n"
    " :condition (at start (p ?x)) :effect (at end (done ?x))))\n"
    "(define (problem v) (:domain d) (:objects a2 a1 - a b1 - b c1 - c s1 - special)\n"
    " (:init (p a1) (q a2)) (:goal (done b1)))\n";

class EitherTypesTest : public CompilerTest {
 protected:
  EitherTypesTest() {
    std::istringstream in(kVisits);
    PddlParser reader(env);
    problem = reader.parse(in);
  }

  std::shared_ptr<model::InstanceImpl> object(const std::string& name) const {
    return problem->instances_by_name.at(name);
  }
  Node* ref(const std::string& name) { return ef.make_instance_reference(object(name)); }
  Node* p(const std::string& name) {
    return ef.make_fluent_reference(problem->fluents.at("p"), {ref(name)});
  }
  Node* q(const std::string& name) {
    return ef.make_fluent_reference(problem->fluents.at("q"), {ref(name)});
  }
  Texts statement_texts(const ProblemPtr& of) {
    Texts texts;
    for (Node* statement : of->expressions) texts.push_back(printed(statement));
    return texts;
  }
  // The lifted action and parameters of each ground action of `lifted`, in
  // the order of their names.
  std::vector<model::ActionInstance> groundings(const model::Grounder& grounder,
                                                const ProblemPtr& ground,
                                                const std::string& lifted) {
    std::vector<model::ActionInstance> instances;
    for (std::size_t i = 0; ground->actions.count(lifted + "_" + std::to_string(i)) != 0; ++i) {
      instances.push_back(
          grounder.map_back(nullptr, ground->actions.at(lifted + "_" + std::to_string(i)), {}));
    }
    EXPECT_EQ(instances.size(), ground->actions.size());
    return instances;
  }

  ProblemPtr problem;
  // The objects that count for (either a b), in name order.
  const Texts either_objects{"a1", "a2", "b1", "s1"};
};

TEST_F(EitherTypesTest, ReadingMarksTheTypeAndClosesTheWorldOverItsObjects) {
  auto either = problem->user_types.at("either_b_a");
  EXPECT_TRUE(either->is_either());
  EXPECT_FALSE(problem->user_types.at("a")->is_either());
  EXPECT_EQ(either->alternatives(), (std::vector<std::shared_ptr<model::UserTypeImpl>>{
                                        problem->user_types.at("b"), problem->user_types.at("a")}));
  EXPECT_EQ(problem->fluents.at("p")->parameters()[0]->type(), either);

  // Every object of a, b and special gets p false, c1 none; q, over the plain
  // type a, covers the objects of a alone.
  EXPECT_EQ(statement_texts(problem),
            Texts({"[start] (p(a1) := true)", "[start] (q(a2) := true)", "[end] done(b1)",
                   "[start] (done(a1) := false)", "[start] (done(a2) := false)",
                   "[start] (done(b1) := false)", "[start] (done(s1) := false)",
                   "[start] (p(a2) := false)", "[start] (p(b1) := false)",
                   "[start] (p(s1) := false)", "[start] (q(a1) := false)"}));
}

TEST_F(EitherTypesTest, ObjectsOfTheAlternativesTypeCheckOrdinarySubtypesDoNot) {
  auto& check = env.type_checker;
  for (const auto& name : either_objects) EXPECT_TRUE(check(p(name))->is_boolean()) << name;
  EXPECT_EQ(error_text([&] { check(p("c1")); }).rfind("TypeCheckingError: Found a fluent", 0), 0u);
  // Unchanged: special derives from a, yet no object of it is a value of a.
  EXPECT_EQ(error_text([&] { check(q("s1")); }).rfind("TypeCheckingError: Found a fluent", 0), 0u);
  EXPECT_TRUE(check(q("a1"))->is_boolean());

  // A parameter of the either type compared with an object, on either side.
  const auto& x = problem->actions.at("action_visit")->parameters()[0];
  Node* parameter = ef.make_parameter_reference(x);
  EXPECT_NO_THROW(check(ef.make_equals(parameter, ref("b1"))));
  EXPECT_NO_THROW(check(ef.make_equals(ref("b1"), parameter)));
  EXPECT_EQ(
      error_text([&] { check(ef.make_equals(parameter, ref("c1"))); }),
      "TypeCheckingError: Found an equality having non-compatible operands: (_param_x == c1)");
}

TEST_F(EitherTypesTest, GroundingGivesOneActionPerObjectInNameOrder) {
  auto lifted = problem->actions.at("action_visit");
  model::Grounder grounder(problem, true, true);
  auto ground = grounder.get_problem();
  auto instances = groundings(grounder, ground, "action_visit");
  ASSERT_EQ(instances.size(), either_objects.size());
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const auto& [context, action, parameters] = instances[i];
    EXPECT_EQ(action, lifted);
    EXPECT_EQ(parameters, Nodes{ref(either_objects[i])}) << i;
  }

  // A ground plan step maps back to the lifted action on its object.
  auto plan = std::make_shared<TimeTriggeredPlan>(env);
  plan->add_step(std::make_shared<TimeTriggeredStep>(
      rational(1), ground->actions.at("action_visit_2"), Nodes{}, rational(2), nullptr, nullptr));
  auto back = std::dynamic_pointer_cast<TimeTriggeredPlan>(grounder.map_back(plan));
  ASSERT_TRUE(back);
  const auto& steps = back->get_steps();
  ASSERT_EQ(steps.size(), 1u);
  const auto& step = steps.begin()->second.at(0);
  EXPECT_EQ(step->action, lifted);
  EXPECT_EQ(step->parameters, Nodes{ref("b1")});
  EXPECT_EQ(step->duration, rational(2));
}

TEST_F(EitherTypesTest, FlatteningKeepsTheEitherType) {
  model::Flattener flattener(problem);
  auto flat = flattener.get_problem();
  auto flat_either = flat->user_types.at("_either_b_a");
  EXPECT_TRUE(flat_either->is_either());
  // Flat types have no bases, so special is listed beside a and b.
  EXPECT_EQ(flat_either->alternatives().size(), 3u);
  EXPECT_TRUE(flat->user_types.at("_special")->base_types().empty());

  model::Grounder grounder(flat, false, true);
  auto ground = grounder.get_problem();
  auto instances = groundings(grounder, ground, "action_visit");
  ASSERT_EQ(instances.size(), either_objects.size());
  for (std::size_t i = 0; i < instances.size(); ++i) {
    EXPECT_EQ(std::get<2>(instances[i]),
              Nodes{ef.make_instance_reference(flat->instances_by_name.at(either_objects[i]))});
  }
}

TEST_F(EitherTypesTest, BoundingMarksTheObjectsOfTheAlternativesActive) {
  model::Bounder bounder(problem, problem);
  auto bounded = bounder.get_problem();
  const auto& values = bounded->constants.at("_is_active_either_b_a")->value()->assignments();
  EXPECT_EQ(values.size(), either_objects.size());
  for (const auto& name : either_objects) {
    EXPECT_EQ(values.at({ref(name)}), ef.make_boolean_constant(true)) << name;
  }
  EXPECT_EQ(bounded->constants.at("_is_active_a")->value()->assignments().size(), 2u);
}

}  // namespace
}  // namespace dravo::testing
