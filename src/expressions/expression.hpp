#pragma once

// The payloads of model expression nodes. One payload object exists per
// operator kind and per leaf value; the expression factory creates and owns
// them all, and nobody else reads them: the factory's kind tests and
// accessors are the way in.
//
// References to model objects are weak (expressions never keep the model
// alive), except that a forall payload holds its quantified parameters
// strongly: they live as long as the expression factory.

#include <memory>
#include <string>
#include <vector>

#include "core/numbers.hpp"
#include "expressions/node.hpp"

namespace dravo::model {

class FluentImpl;
class ConstantImpl;
class ParameterImpl;
class InstanceImpl;
class ActionImpl;

// Kinds 0-18, 20, 25, 26, 27, 38-43: operators without a value.
class ExpressionPayload : public Payload {
 public:
  explicit ExpressionPayload(NodeType kind) : Payload(kind) {}
  ~ExpressionPayload() override;
};

// Kind 19.
class IntervalPayload : public ExpressionPayload {
 public:
  IntervalPayload(bool left_closed, bool right_closed)
      : ExpressionPayload(INTERVAL), left_closed(left_closed), right_closed(right_closed) {}
  ~IntervalPayload() override;

  bool left_closed;
  bool right_closed;
};

// Kinds 21-24.
class TemporalAnchorPayload : public ExpressionPayload {
 public:
  explicit TemporalAnchorPayload(NodeType kind) : ExpressionPayload(kind) {}
  ~TemporalAnchorPayload() override;
};

// Kinds 30 (symbol name), 35 (label) and 37 (label of a contains qualifier).
class IdentifierPayload : public ExpressionPayload {
 public:
  IdentifierPayload(NodeType kind, std::string name)
      : ExpressionPayload(kind), name(std::move(name)) {}
  ~IdentifierPayload() override;

  std::string name;
};

// Kind 28.
class RationalPayload : public ExpressionPayload {
 public:
  explicit RationalPayload(const rational& value)
      : ExpressionPayload(RATIONAL_CONSTANT), value(value) {}
  ~RationalPayload() override;

  rational value;
};

// Kind 29.
class IntegerPayload : public ExpressionPayload {
 public:
  explicit IntegerPayload(const integer& value)
      : ExpressionPayload(INTEGER_CONSTANT), value(value) {}
  ~IntegerPayload() override;

  integer value;
};

// Kind 31.
class FluentPayload : public ExpressionPayload {
 public:
  explicit FluentPayload(std::weak_ptr<FluentImpl> fluent)
      : ExpressionPayload(FLUENT_REFERENCE), fluent(std::move(fluent)) {}
  ~FluentPayload() override;

  std::weak_ptr<FluentImpl> fluent;
};

// Kind 32.
class ConstantPayload : public ExpressionPayload {
 public:
  explicit ConstantPayload(std::weak_ptr<ConstantImpl> constant)
      : ExpressionPayload(CONSTANT_REFERENCE), constant(std::move(constant)) {}
  ~ConstantPayload() override;

  std::weak_ptr<ConstantImpl> constant;
};

// Kind 33.
class ParameterPayload : public ExpressionPayload {
 public:
  explicit ParameterPayload(std::weak_ptr<ParameterImpl> parameter)
      : ExpressionPayload(PARAMETER_REFERENCE), parameter(std::move(parameter)) {}
  ~ParameterPayload() override;

  std::weak_ptr<ParameterImpl> parameter;
};

// Kind 34.
class InstancePayload : public ExpressionPayload {
 public:
  explicit InstancePayload(std::weak_ptr<InstanceImpl> instance)
      : ExpressionPayload(INSTANCE_REFERENCE), instance(std::move(instance)) {}
  ~InstancePayload() override;

  std::weak_ptr<InstanceImpl> instance;
};

// Kind 44. Holds the quantified parameters strongly.
class ForallPayload : public ExpressionPayload {
 public:
  explicit ForallPayload(std::vector<std::shared_ptr<ParameterImpl>> parameters)
      : ExpressionPayload(FORALL), parameters(std::move(parameters)) {}
  ~ForallPayload() override;

  std::vector<std::shared_ptr<ParameterImpl>> parameters;
};

// Kind 36. `instance` is empty when the node names no instance.
class ActionStatusIsPayload : public ExpressionPayload {
 public:
  ActionStatusIsPayload(std::weak_ptr<InstanceImpl> instance, std::weak_ptr<ActionImpl> action,
                        std::string status, bool has_instance)
      : ExpressionPayload(ACTION_STATUS_IS),
        instance(std::move(instance)),
        action(std::move(action)),
        status(std::move(status)),
        has_instance(has_instance) {}
  ~ActionStatusIsPayload() override;

  std::weak_ptr<InstanceImpl> instance;
  std::weak_ptr<ActionImpl> action;
  std::string status;
  bool has_instance;
};

}  // namespace dravo::model
