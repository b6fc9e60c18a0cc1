#pragma once

// Set-up of the tests of walkers that read model objects (the simplifier and
// the normal forms): an environment with both factories and a few named
// fluents and objects, so that results can be compared by their printed text.

#include <memory>
#include <string>

#include "expression_test_support.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {

class ModelWalkerTest : public ExpressionTest {
 protected:
  Node* fluent(const std::string& name, const std::shared_ptr<model::TypeBase>& type) {
    auto declaration = mf.make_fluent(name, type, {}, {});
    fluents_.push_back(declaration);
    return f.make_fluent_reference(declaration, {});
  }
  Node* boolean(const std::string& name) { return fluent(name, mf.make_boolean_type()); }
  Node* number(const std::string& name) { return fluent(name, mf.make_integer_type()); }
  Node* rational_constant(long numerator, long denominator) {
    return f.make_rational_constant(rational(integer(numerator), integer(denominator)));
  }

  model::ModelFactory& mf = *env.model_factory;
  std::shared_ptr<model::UserTypeImpl> robot = mf.make_user_type("Robot");
  std::shared_ptr<model::InstanceImpl> r1 = mf.make_instance("r1", robot);
  std::shared_ptr<model::InstanceImpl> r2 = mf.make_instance("r2", robot);
  Node* o1 = f.make_instance_reference(r1);
  Node* o2 = f.make_instance_reference(r2);

 private:
  std::vector<std::shared_ptr<model::FluentImpl>> fluents_;  // kept alive for printing
};

}  // namespace dravo::testing
