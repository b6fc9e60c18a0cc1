/*
 * Defines an object of a user type that holds its factory and type weakly. When destroyed after
 * being registered it removes itself from the factory, and it hashes by name alone.
 */
#include "model/instance.hpp"

#include <functional>

#include "expressions/lock_reference.hpp"
#include "model/model_factory.hpp"
#include "model/user_type.hpp"

namespace dravo::model {

InstanceImpl::InstanceImpl(ModelFactory& factory, const std::string& name,
                           const std::shared_ptr<UserTypeImpl>& type)
    : factory(factory.get_shared_ptr()), instance_name(name), user_type(type) {}

InstanceImpl::~InstanceImpl() {
  if (!shared) return;
  if (auto owner = factory.lock()) owner->remove_instance(this);
}

std::shared_ptr<UserTypeImpl> InstanceImpl::type() const {
  return lock_reference(user_type);
}

bool InstanceImpl::operator==(const InstanceImpl& other) const {
  return instance_name == other.instance_name && user_type.lock() == other.user_type.lock();
}

std::size_t InstanceHash::operator()(const InstanceImpl* instance) const {
  // Hashing only the name stays consistent with operator==; same-named objects of different types
  // share a bucket.
  return std::hash<std::string>()(instance->name());
}

}  // namespace dravo::model
