#pragma once

// Which objects a user type takes as values. User types match exactly: an
// object of a type derived from T is not a value of T, neither for the type
// checker nor when a stage enumerates the values of T. The one exception is
// a type marked as an either type (PDDL's (either a b ...)): it takes the
// objects of each alternative and of the types derived from the alternatives.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dravo::model {

class InstanceImpl;
class TypeBase;

// Whether a value of type `given` may stand where the user type `expected`
// is expected: `given` is `expected` itself, or `expected` is an either type
// and `given` is one of its alternatives or derives from one.
bool accepts_value_of(const std::shared_ptr<TypeBase>& expected,
                      const std::shared_ptr<TypeBase>& given);

// The objects among `instances` (the objects of a problem by name) that are
// values of the user type `type`, in name order.
std::vector<std::shared_ptr<InstanceImpl>> objects_of_type(
    const std::map<std::string, std::shared_ptr<InstanceImpl>>& instances,
    const std::shared_ptr<TypeBase>& type);

}  // namespace dravo::model
