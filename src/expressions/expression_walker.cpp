// The walker instantiations shared by the library.

#include "expressions/expression_walker_impl.hpp"

namespace dravo::model {

template class ExpressionWalker<Node*>;
template class ExpressionWalker<bool>;
template class ExpressionWalker<std::unordered_set<Node*>>;

}  // namespace dravo::model
