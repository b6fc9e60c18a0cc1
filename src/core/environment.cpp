#include "core/environment.hpp"

#include "core/options.hpp"

namespace dravo {

Environment::Environment() {
  register_library_options(configuration);
}

}  // namespace dravo
