#include "expressions/expression.hpp"

namespace dravo::model {

// Out of line so that each payload class has one home for its virtual table.
ExpressionPayload::~ExpressionPayload() = default;
IntervalPayload::~IntervalPayload() = default;
TemporalAnchorPayload::~TemporalAnchorPayload() = default;
IdentifierPayload::~IdentifierPayload() = default;
RationalPayload::~RationalPayload() = default;
IntegerPayload::~IntegerPayload() = default;
FluentPayload::~FluentPayload() = default;
ConstantPayload::~ConstantPayload() = default;
ParameterPayload::~ParameterPayload() = default;
InstancePayload::~InstancePayload() = default;
ForallPayload::~ForallPayload() = default;
ActionStatusIsPayload::~ActionStatusIsPayload() = default;

}  // namespace dravo::model
