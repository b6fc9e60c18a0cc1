/*
 * Stores and compares a constant's values, keeping one function value per object name with "" for
 * the constant itself, and writes those values in the problem's text form. Lookups and updates by
 * instance go through the instance's name, so an instance and its name reach the same entry.
 * Equality relies on the map being sorted by name: after the sizes match, it walks both maps in
 * step and compares value nodes by pointer.
 */
#include "model/constant.hpp"

#include <ostream>

#include "expressions/print_expression.hpp"
#include "model/function_value.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

ConstantImpl::ConstantImpl(ModelFactory& factory, const std::string& name,
                           const std::shared_ptr<TypeBase>& type, Path path)
    : FunctionDeclaration(factory, name, type, std::move(path), "constant") {}

// Only constants marked shared are registered with the factory, and nothing is done once the
// factory is gone.
ConstantImpl::~ConstantImpl() {
  if (!shared) return;
  if (auto owner = factory.lock()) owner->remove_constant(this);
}

std::shared_ptr<FunctionValueImpl> ConstantImpl::value(const std::string& object_name) const {
  auto entry = values.find(object_name);
  // A missing name yields an empty pointer and adds no entry, unlike the operator[] used by
  // set_value.
  return entry == values.end() ? nullptr : entry->second;
}

std::shared_ptr<FunctionValueImpl> ConstantImpl::value(
    const std::shared_ptr<InstanceImpl>& object) const {
  return value(object->name());
}

void ConstantImpl::set_value(const std::string& object_name,
                             const std::shared_ptr<FunctionValueImpl>& value) {
  values[object_name] = value;
}

void ConstantImpl::set_value(const std::shared_ptr<InstanceImpl>& object,
                             const std::shared_ptr<FunctionValueImpl>& value) {
  set_value(object->name(), value);
}

namespace {

// The same default node, and for every entry of `a` an entry of `b` for the
// same tuple with the same value node.
bool same_function_value(const FunctionValueImpl& a, const FunctionValueImpl& b) {
  if (a.default_value() != b.default_value()) return false;
  // With equal sizes, finding every entry of a in b means both maps hold exactly the same tuples.
  if (a.assignments().size() != b.assignments().size()) return false;
  for (const auto& [args, value] : a.assignments()) {
    auto entry = b.assignments().find(args);
    if (entry == b.assignments().end() || entry->second != value) return false;
  }
  return true;
}

}  // namespace

bool ConstantImpl::operator==(const ConstantImpl& other) const {
  if (!same_declaration(other) || values.size() != other.values.size()) return false;
  // The sizes were checked equal, so the two iterators reach their ends together.
  for (auto mine = values.begin(), theirs = other.values.begin(); mine != values.end();
       ++mine, ++theirs) {
    if (mine->first != theirs->first || !same_function_value(*mine->second, *theirs->second)) {
      return false;
    }
  }
  return true;
}

std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ConstantImpl>& constant) {
  out << constant->name();
  if (constant->has_parameters()) write_parameter_list(out, constant->parameters());
  return out;
}

void write_constant_values(std::ostream& out, const ConstantImpl& constant) {
  for (const auto& [object_name, value] : constant.all_values()) {
    // Each line starts with "obj." unless the key is "", for example "r1.dist" or just "dist".
    auto begin_line = [&, &object_name = object_name] {
      if (!object_name.empty()) out << object_name << ".";
      out << constant.name();
    };
    if (constant.arity() == 0) {
      // Without a default there is nothing to write for this entry.
      if (value->default_value() == nullptr) continue;
      begin_line();
      out << " := " << print_expression{value->default_value()} << ";\n";
      continue;
    }
    for (const auto& [args, image] : value->assignments()) {
      begin_line();
      out << "(";
      const char* separator = "";
      for (Node* arg : args) {
        out << separator << print_expression{arg};
        separator = ", ";
      }
      // A tuple shorter than the arity ends in "*"; for example, args (a) with arity 2 prints "(a,
      // *)".
      if (args.size() < constant.arity()) out << separator << "*";
      out << ") := " << print_expression{image} << ";\n";
    }
  }
}

}  // namespace dravo::model
