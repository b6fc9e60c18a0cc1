#pragma once

// The values that the ANML grammar's symbols carry. Every list and statement
// lives in the reader's ParseArena for the length of one parse, so the grammar
// passes plain pointers around and never deletes anything itself: a parse
// that ends in an exception releases all of them with the arena.

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace dravo {
struct Node;
namespace model {
class ActionImpl;
class ConstantImpl;
class FluentImpl;
class InstanceImpl;
class ParameterImpl;
class TypeBase;
class UnresolvedType;
class UserTypeImpl;
}  // namespace model
}  // namespace dravo

// One statement of a class body (one of the first four members set) or of an
// action body (the expression only).
struct DravoStatementSupport {
  std::shared_ptr<dravo::model::ActionImpl> action{};
  std::shared_ptr<dravo::model::UserTypeImpl> user_type{};
  std::shared_ptr<dravo::model::FluentImpl> fluent{};
  std::shared_ptr<dravo::model::ConstantImpl> constant{};
  dravo::Node* expression = nullptr;
};

// One element of an annotation list: a string or an expression.
struct ExprOrString {
  bool is_string = false;
  dravo::Node* expression = nullptr;
  std::string text{};
};

namespace dravo::anml {

// Lists built by right-recursive rules grow at the front.
using NodeList = std::deque<Node*>;
using StatementList = std::deque<DravoStatementSupport>;
using NameList = std::deque<std::string>;
using ParameterList = std::deque<std::shared_ptr<model::ParameterImpl>>;
using BaseTypeList = std::deque<std::shared_ptr<model::UnresolvedType>>;
using AnnotationList = std::vector<ExprOrString>;
using InstanceList = std::vector<std::shared_ptr<model::InstanceImpl>>;

using TypePtr = std::shared_ptr<model::TypeBase>;
using UserTypePtr = std::shared_ptr<model::UserTypeImpl>;
using FluentPtr = std::shared_ptr<model::FluentImpl>;
using ConstantPtr = std::shared_ptr<model::ConstantImpl>;
using ActionPtr = std::shared_ptr<model::ActionImpl>;

}  // namespace dravo::anml
