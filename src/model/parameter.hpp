#pragma once

// A formal parameter of an action, fluent or constant, or a variable bound by
// a universal quantifier. Made directly by its user as a shared object.

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace dravo::model {

class ParametricObject;
class TypeBase;

class ParameterImpl {
 public:
  ParameterImpl(const std::string& name, const std::shared_ptr<TypeBase>& type);

  const std::string& name() const { return parameter_name; }
  // InternalError "Trying to lock an expired weak_ptr!" once the type is gone.
  std::shared_ptr<TypeBase> type() const;
  std::weak_ptr<ParametricObject> owner() const { return parameter_owner; }
  void set_owner(const std::weak_ptr<ParametricObject>& owner) { parameter_owner = owner; }

 private:
  std::string parameter_name;
  std::weak_ptr<TypeBase> parameter_type;
  std::weak_ptr<ParametricObject> parameter_owner;  // empty until registered
};

using Parameters = std::vector<std::shared_ptr<ParameterImpl>>;

// "(Robot r, Location l)": each parameter's type name and name.
void write_parameter_list(std::ostream& out, const Parameters& parameters);

}  // namespace dravo::model
