#pragma once

// Shape tests of a problem that decide which transformers apply to it.

namespace dravo::model {

class ProblemInstanceImpl;

// No user type declared at the top level declares an action, a fluent or a
// nested user type. Types that declare only constants keep a problem flat.
bool is_flat(const ProblemInstanceImpl& problem);

}  // namespace dravo::model
