#pragma once

// A fluent declares a state variable: each ground application of it to
// objects or values is one variable of the state. Created and interned by the
// model factory; expressions refer to it weakly.

#include <cstddef>
#include <iosfwd>
#include <memory>

#include "model/function_declaration.hpp"

namespace dravo::model {

class FluentImpl : public FunctionDeclaration {
 public:
  FluentImpl(ModelFactory& factory, const std::string& name, const std::shared_ptr<TypeBase>& type,
             Path path);
  ~FluentImpl();

  bool operator==(const FluentImpl& other) const { return same_declaration(other); }
};

// "at(Robot r, Location l)", or the bare name without parameters.
std::ostream& operator<<(std::ostream& out, const std::shared_ptr<FluentImpl>& fluent);

struct FluentHash {
  std::size_t operator()(const FluentImpl* fluent) const { return fluent->hash_declaration(); }
};

struct FluentEquality {
  bool operator()(const FluentImpl* a, const FluentImpl* b) const { return *a == *b; }
};

}  // namespace dravo::model
