#include "parsers/name_resolver.hpp"

#include "core/environment.hpp"
#include "model/model_factory.hpp"

namespace dravo {
NameResolver::NameResolver(Environment& env) : EnvObject(env) {}
NameResolver::~NameResolver() = default;
std::shared_ptr<model::ProblemInstanceImpl> NameResolver::operator()(
    std::shared_ptr<model::ProblemInstanceImpl> problem) const {
  return problem;
}
}  // namespace dravo
