/*
 * Defines the virtual destructor here, where ProblemInstanceImpl is a complete type.
 */
#include "compilers/basic_transformer.hpp"

#include "model/problem_instance.hpp"

namespace dravo::model {

BasicTransformer::~BasicTransformer() = default;

}  // namespace dravo::model
