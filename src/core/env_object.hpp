#pragma once

namespace dravo {

class Environment;

// Base of the library objects that need their environment. The environment
// never moves and outlives everything built in it, so a reference is enough.
class EnvObject {
 public:
  explicit EnvObject(Environment& env) : env_(env) {}
  virtual ~EnvObject() {}

  Environment& environment() const { return env_; }

 protected:
  Environment& env_;
};

}  // namespace dravo
