#pragma once

// What fluents and constants have in common: a name, a value type (held
// weakly), the path of enclosing user types and formal parameters.

#include <cstddef>
#include <memory>
#include <string>

#include "model/parametric_object.hpp"
#include "model/signature.hpp"

namespace dravo::model {

class ModelFactory;
class TypeBase;

class FunctionDeclaration : public ParametricObject {
 public:
  const std::string& name() const { return declaration_name; }
  const Path& path() const { return declaration_path; }
  std::size_t arity() const { return declaration_parameters.size(); }
  bool has_parameters() const { return !declaration_parameters.empty(); }
  const Parameters& parameters() const { return declaration_parameters; }
  // InternalError "Trying to lock an expired weak_ptr!" once the type is gone.
  std::shared_ptr<TypeBase> type() const;

  // RedefinitionError when a parameter of that name is present.
  void add_parameter(const std::shared_ptr<ParameterImpl>& parameter);
  void set_shared() { shared = true; }

  // Name, path and parameter names, as the registry functors hash them.
  std::size_t hash_declaration() const;

 protected:
  FunctionDeclaration(ModelFactory& factory, const std::string& name,
                      const std::shared_ptr<TypeBase>& type, Path path, const char* kind);
  ~FunctionDeclaration() = default;

  // Equal signatures and the same value type object, both expired counting as equal.
  bool same_declaration(const FunctionDeclaration& other) const;

  std::weak_ptr<ModelFactory> factory;
  bool shared = false;

 private:
  const char* kind;  // "fluent" or "constant", for messages
  std::string declaration_name;
  std::weak_ptr<TypeBase> value_type;
  Path declaration_path;
  Parameters declaration_parameters;
};

}  // namespace dravo::model
