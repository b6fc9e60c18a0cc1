/*
 * Keeps a declaration's name, path, parameters and weakly held value type. add_parameter checks
 * names before appending. Equality and hashing both go through the signature helpers, so equal
 * declarations hash alike.
 */
#include "model/function_declaration.hpp"

#include "expressions/lock_reference.hpp"
#include "model/builtin_types.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

FunctionDeclaration::FunctionDeclaration(ModelFactory& factory, const std::string& name,
                                         const std::shared_ptr<TypeBase>& type, Path path,
                                         const char* kind)
    : factory(factory.get_shared_ptr()),
      kind(kind),
      declaration_name(name),
      value_type(type),
      declaration_path(std::move(path)) {}

std::shared_ptr<TypeBase> FunctionDeclaration::type() const {
  return lock_reference(value_type);
}

void FunctionDeclaration::add_parameter(const std::shared_ptr<ParameterImpl>& parameter) {
  // The check runs before the push, so a rejected parameter leaves the list unchanged; kind only
  // names the declaration in the error.
  check_new_parameter(declaration_parameters, *parameter, kind);
  declaration_parameters.push_back(parameter);
}

bool FunctionDeclaration::same_declaration(const FunctionDeclaration& other) const {
  if (!same_signature(declaration_name, declaration_path, declaration_parameters,
                      other.declaration_name, other.declaration_path,
                      other.declaration_parameters)) {
    return false;
  }
  auto mine = value_type.lock();
  auto theirs = other.value_type.lock();
  return mine == theirs;  // both expired (null) agree; one expired never does
}

std::size_t FunctionDeclaration::hash_declaration() const {
  // The value type is left out of the hash: two declarations differing only in type share a bucket
  // and are told apart by same_declaration.
  return hash_signature(declaration_name, declaration_path, declaration_parameters);
}

}  // namespace dravo::model
