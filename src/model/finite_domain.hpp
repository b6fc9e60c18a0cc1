#pragma once

// The one rule for the size and order of finite domains, shared by every stage
// that enumerates values of a type, so that position i of a domain always
// denotes the same value:
//   Boolean: true, false
//   integer [l, u]: l, l + 1, ..., u
//   rational [v, v]: v
//   user type T: the problem's objects whose type is T itself, in name order
// (objects of types derived from T are not part of T's domain here; an either
// type also takes the objects of its alternatives, see type_acceptance.hpp).

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace dravo {
class Environment;
struct Node;
}  // namespace dravo

namespace dravo::model {

class InstanceImpl;
class TypeBase;

// The value at position i of `type`'s domain as an expression node.
// `instances` is the problem's objects by name, consulted for user types only.
Node* domain_item(Environment& env,
                  const std::map<std::string, std::shared_ptr<InstanceImpl>>& instances,
                  const std::shared_ptr<TypeBase>& type, std::uint64_t i);

}  // namespace dravo::model
