#pragma once

// An object of a user type. Created and interned by the model factory: at most
// one live object per name and type.

#include <cstddef>
#include <memory>
#include <string>

namespace dravo::model {

class ModelFactory;
class UserTypeImpl;

class InstanceImpl {
 public:
  InstanceImpl(ModelFactory& factory, const std::string& name,
               const std::shared_ptr<UserTypeImpl>& type);
  virtual ~InstanceImpl();

  const std::string& name() const { return instance_name; }
  // InternalError "Trying to lock an expired weak_ptr!" once the type is gone.
  std::shared_ptr<UserTypeImpl> type() const;
  void set_shared() { shared = true; }

  // Equal names and the same live type object, or both types gone.
  bool operator==(const InstanceImpl& other) const;

 private:
  std::weak_ptr<ModelFactory> factory;
  std::string instance_name;
  std::weak_ptr<UserTypeImpl> user_type;
  bool shared = false;
};

struct InstanceHash {
  std::size_t operator()(const InstanceImpl* instance) const;
};

struct InstanceEquality {
  bool operator()(const InstanceImpl* a, const InstanceImpl* b) const { return *a == *b; }
};

}  // namespace dravo::model
