#include "core/environment.hpp"

#include "core/options.hpp"

namespace dravo {

Environment::Environment() : expression_factory(*this) {
  register_library_options(configuration);
}

}  // namespace dravo
