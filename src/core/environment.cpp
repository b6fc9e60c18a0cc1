/*
 * Builds each member, passing the environment itself where needed, and only then registers the
 * library's options into the configuration.
 */
#include "core/environment.hpp"

#include "core/options.hpp"
#include "model/model_factory.hpp"

namespace dravo {

Environment::Environment()
    : model_factory(std::make_shared<model::ModelFactory>(*this)),
      expression_factory(*this),
      type_checker(*this),
      node_kinds(*this) {
  register_library_options(configuration);
}

}  // namespace dravo
