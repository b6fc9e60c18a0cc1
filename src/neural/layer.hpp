#pragma once
// One layer of a model graph: it knows its output size from its input sizes,
// checked when the graph is built, and maps input vectors to one output vector.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>

#include "neural/model.hpp"

namespace dravo::neural {

using Vector = Eigen::VectorXf;

class Layer {
 public:
  virtual ~Layer() = default;
  // Checks the input sizes and returns the output size; throws ModelError.
  virtual std::size_t output_size(const std::vector<std::size_t>& input_sizes) const = 0;
  virtual Vector apply(const std::vector<const Vector*>& inputs) const = 0;
};

// A layer kind and its parameters, as read from the file.
struct LayerDescription;

std::unique_ptr<Layer> make_layer(const LayerDescription& description);

// Element-wise activation by its name in the file ("relu", "tanh", ...).
class Activation {
 public:
  explicit Activation(const std::string& name);
  void apply(Vector& values) const;

 private:
  enum class Kind {
    linear,
    relu,
    tanh,
    sigmoid,
    hard_sigmoid,
    softplus,
    softsign,
    selu,
    elu,
    softmax,
    exponential,
    swish
  };
  Kind kind_;
};

[[noreturn]] void fail(const std::string& message);

}  // namespace dravo::neural
