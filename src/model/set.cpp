/*
 * Set types hold their element type and a weak link to the factory, leave its registry on
 * destruction when marked shared, and are interned by the identity of type().
 */
#include "model/set.hpp"

#include "core/environment.hpp"
#include "model/model_factory.hpp"

namespace dravo::model {

SetTypeBase::SetTypeBase(Environment& env, std::shared_ptr<TypeBase> element)
    : TypeBase(SET),
      element_type(std::move(element)),
      factory(env.model_factory->get_shared_ptr()) {}

SetTypeBase::~SetTypeBase() {
  if (!shared) return;
  if (auto owner = factory.lock()) owner->remove_set_type(this);
}

const std::string& SetTypeBase::reference_name() const {
  // The name is built on first use and then cached; nested sets recurse, giving for example
  // "set(set(Location))".
  if (cached_name.empty()) cached_name = "set(" + element_type->reference_name() + ")";
  return cached_name;
}

bool SetTypeBase::is_finite_domain() const {
  return element_type->is_finite_domain();
}

std::size_t SetTypeHash::operator()(const SetTypeBase* type) const {
  // The address returned by type() serves as the hash, which agrees with the equality below
  // because it compares those same pointers.
  return reinterpret_cast<std::size_t>(type->type().get());
}

bool SetTypeEquality::operator()(const SetTypeBase* a, const SetTypeBase* b) const {
  return a->type() == b->type();
}

}  // namespace dravo::model
