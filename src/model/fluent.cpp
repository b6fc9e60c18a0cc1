/*
 * Constructs fluents as declarations of kind "fluent", takes an interned fluent out of its
 * factory's registry when it is destroyed, and prints one with its parameters.
 */
#include "model/fluent.hpp"

#include <ostream>

#include "model/model_factory.hpp"

namespace dravo::model {

FluentImpl::FluentImpl(ModelFactory& factory, const std::string& name,
                       const std::shared_ptr<TypeBase>& type, Path path)
    : FunctionDeclaration(factory, name, type, std::move(path), "fluent") {}

FluentImpl::~FluentImpl() {
  if (!shared) return;
  // A factory that is already gone has nothing to remove from.
  if (auto owner = factory.lock()) owner->remove_fluent(this);
}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<FluentImpl>& fluent) {
  out << fluent->name();
  if (fluent->has_parameters()) write_parameter_list(out, fluent->parameters());
  return out;
}

}  // namespace dravo::model
