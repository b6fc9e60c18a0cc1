// The order in which the forward planner numbers the fluents of the initial
// state: that of the references' printed text, which the test prints whole.

#include "planners/temporal/printed_order.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "expressions/expression_text.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

// Each test gets its own environment, whose factories make the fluents, objects and references
// that the test orders.
class PrintedOrderTest : public ::testing::Test {
 protected:
  // Makes a fluent whose value is boolean, with `arity` parameters all of `type`, named p0, p1 and
  // so on; `type` sets only what its arguments may be.
  std::shared_ptr<model::FluentImpl> fluent(const std::string& name,
                                            const std::shared_ptr<model::TypeBase>& type,
                                            std::size_t arity) {
    model::Parameters params;
    for (std::size_t i = 0; i < arity; ++i) {
      params.push_back(
          std::make_shared<model::ParameterImpl>(std::string("p").append(std::to_string(i)), type));
    }
    return mf.make_fluent(name, mf.make_boolean_type(), {}, params);
  }
  // Makes an object of type Place, keeps it in `objects` so it lives as long as the fixture, and
  // returns a reference to it.
  Node* object(const std::string& name) {
    objects.push_back(mf.make_instance(name, place));
    return ef.make_instance_reference(objects.back());
  }

  Environment env;
  model::ModelFactory& mf = *env.model_factory;
  model::ExpressionFactory& ef = env.expression_factory;
  std::shared_ptr<model::UserTypeImpl> place = mf.make_user_type("Place");
  std::vector<std::shared_ptr<model::InstanceImpl>> objects;  // references hold them weakly
};

// Names that are prefixes of others, arguments of several characters,
// numbers as arguments, and one reference added twice.
TEST_F(PrintedOrderTest, FollowsTheWholeText) {
  auto at = fluent("at", place, 1);
  auto at_x = fluent("at_x", place, 1);
  auto link = fluent("link", place, 2);
  auto a = fluent("a", place, 0);
  // Its arguments are integers, so its references print numbers, and 10 sorts before 9 by text
  // though not by value.
  auto count = fluent("n", mf.make_integer_type(), 1);
  Node* p = object("p");
  Node* p_1 = object("p_1");
  Node* p1 = object("p1");
  Node* q = object("q");
  std::vector<Node*> references = {
      ef.make_fluent_reference(at_x, {p}),
      ef.make_fluent_reference(at, {p_1}),
      ef.make_fluent_reference(at, {p}),
      ef.make_fluent_reference(link, {p, q}),
      ef.make_fluent_reference(link, {p_1, p}),
      ef.make_fluent_reference(link, {p1, p}),
      ef.make_fluent_reference(link, {p, p1}),
      ef.make_fluent_reference(a, {}),
      ef.make_fluent_reference(at, {p1}),
      ef.make_fluent_reference(at, {p}),
      ef.make_fluent_reference(count, {ef.make_integer_constant(integer(10))}),
      ef.make_fluent_reference(count, {ef.make_integer_constant(integer(9))}),
      ef.make_fluent_reference(count, {ef.make_integer_constant(integer(-1))}),
      ef.make_boolean_constant(true),
  };
  tp::ftp::PrintedOrder order;
  // Every reference goes in, the repeated at(p) and the boolean constant included.
  for (Node* reference : references) order.add(reference);

  // The expected order comes from sorting pairs of printed text and node, compared by text first.
  std::vector<std::pair<std::string, Node*>> printed;
  for (Node* reference : references) printed.emplace_back(expression_text(reference), reference);
  std::sort(printed.begin(), printed.end());
  // std::unique drops a pair only when text and node both match, so the count checked below
  // expects the two references built for at(p) to be one node.
  printed.erase(std::unique(printed.begin(), printed.end()), printed.end());
  std::vector<Node*> expected;
  for (const auto& [text, reference] : printed) expected.push_back(reference);
  EXPECT_EQ(order.sorted(), expected);
  // Fourteen references, less the one repeated, leave thirteen.
  EXPECT_EQ(expected.size(), references.size() - 1);
}

}  // namespace
}  // namespace dravo::testing
