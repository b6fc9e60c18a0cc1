#pragma once

// The depth check of every statement of a problem under construction: its
// own, its actions' and those of its nested user types.

namespace dravo::model {

class ExpressionScope;
class TypeScope;

// Throw InvalidParameterError("expression nested too deeply") when a
// statement nests deeper than kMaxStatementDepth levels.
void check_nesting_depth(const ExpressionScope& scope);
void check_nesting_depth(const TypeScope& scope);

}  // namespace dravo::model
