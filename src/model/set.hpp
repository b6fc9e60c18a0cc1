#pragma once

// The type of finite sets over an element type. Set types over user types are
// registered weakly with the model factory; the others live as long as it.

#include <cstddef>
#include <memory>
#include <string>

#include "model/builtin_types.hpp"

namespace dravo {
class Environment;
}

namespace dravo::model {

class ModelFactory;

class SetTypeBase : public TypeBase {
 public:
  SetTypeBase(Environment& env, std::shared_ptr<TypeBase> element);
  ~SetTypeBase() override;

  const std::shared_ptr<TypeBase>& type() const { return element_type; }
  void set_shared() { shared = true; }

  const std::string& reference_name() const override;
  bool is_finite_domain() const override;

 private:
  std::shared_ptr<TypeBase> element_type;  // kept alive by the set type
  std::weak_ptr<ModelFactory> factory;
  bool shared = false;
  mutable std::string cached_name;
};

// Registry functors: a set type is identified by its element type object.
struct SetTypeHash {
  std::size_t operator()(const SetTypeBase* type) const;
};

struct SetTypeEquality {
  bool operator()(const SetTypeBase* a, const SetTypeBase* b) const;
};

}  // namespace dravo::model
