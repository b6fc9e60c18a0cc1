#pragma once

// A constant declares a function whose values are fixed for the whole problem:
// the declaration parts of a fluent plus one function value per object that
// owns a copy of the constant, "" standing for the constant outside any object.

#include <cstddef>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

#include "model/function_declaration.hpp"

namespace dravo::model {

class FunctionValueImpl;
class InstanceImpl;

class ConstantImpl : public FunctionDeclaration {
 public:
  using Values = std::map<std::string, std::shared_ptr<FunctionValueImpl>>;

  ConstantImpl(ModelFactory& factory, const std::string& name,
               const std::shared_ptr<TypeBase>& type, Path path);
  ~ConstantImpl();

  // An empty reference when there is no value under that object name.
  std::shared_ptr<FunctionValueImpl> value(const std::string& object_name) const;
  std::shared_ptr<FunctionValueImpl> value() const { return value(""); }
  std::shared_ptr<FunctionValueImpl> value(const std::shared_ptr<InstanceImpl>& object) const;
  const Values& all_values() const { return values; }

  // Replaces any value stored under the key; nothing is checked.
  void set_value(const std::string& object_name, const std::shared_ptr<FunctionValueImpl>& value);
  void set_value(const std::shared_ptr<FunctionValueImpl>& value) { set_value("", value); }
  void set_value(const std::shared_ptr<InstanceImpl>& object,
                 const std::shared_ptr<FunctionValueImpl>& value);

  // The declaration, then the same values entry by entry (same nodes).
  bool operator==(const ConstantImpl& other) const;

 private:
  Values values;
};

// The bare name, or the name and parameter list.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<ConstantImpl>& constant);

// The value lines of a constant as problems and user types write them,
// "r1.dist(a, *) := 3;" and the like, one per line.
void write_constant_values(std::ostream& out, const ConstantImpl& constant);

struct ConstantHash {
  std::size_t operator()(const ConstantImpl* constant) const {
    return constant->hash_declaration();
  }
};

struct ConstantEquality {
  bool operator()(const ConstantImpl* a, const ConstantImpl* b) const { return *a == *b; }
};

}  // namespace dravo::model
