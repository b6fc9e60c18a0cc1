/*
 * Hashes and compares the name, path and parameters that identify an action, fluent or constant,
 * and rejects a new parameter whose name one of an owner's parameters already has.
 */
#include "model/signature.hpp"

#include <functional>

#include "core/errors.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

std::size_t hash_signature(const std::string& name, const Path& path,
                           const Parameters& parameters) {
  std::hash<std::string> hash_string;
  // Path elements and then parameter names are folded in order into the name's hash, so the same
  // elements in another order hash differently.
  std::uint64_t hash = hash_string(name);
  for (const auto& element : path) hash = hash_combine(hash, hash_string(element));
  for (const auto& parameter : parameters)
    hash = hash_combine(hash, hash_string(parameter->name()));
  return hash;
}

bool same_signature(const std::string& name_a, const Path& path_a, const Parameters& parameters_a,
                    const std::string& name_b, const Path& path_b, const Parameters& parameters_b) {
  // hash_signature reads only parameter names, so signatures that differ only in their parameter
  // objects share a hash and are told apart here.
  return name_a == name_b && path_a == path_b && parameters_a == parameters_b;
}

void check_new_parameter(const Parameters& parameters, const ParameterImpl& parameter,
                         const char* owner_kind) {
  for (const auto& present : parameters) {
    if (present->name() == parameter.name()) {
      throw RedefinitionError("") << "Parameter '" << parameter.name()
                                  << "' already defined for this " << owner_kind;
    }
  }
}

}  // namespace dravo::model
