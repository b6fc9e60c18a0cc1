// The layer kinds a model may use. Every tensor is a flat vector, so shape
// layers only check sizes and pass values through.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "neural/layer.hpp"
#include "neural/layer_description.hpp"

namespace dravo::neural {

// Throws instead of returning an empty vector, so a layer maker can use any returned parameter
// directly.
const std::vector<float>& LayerDescription::param(const std::string& key) const {
  auto found = params.find(key);
  if (found == params.end()) fail("layer '" + name + "' has no parameter '" + key + "'");
  return found->second;
}

double LayerDescription::number(const std::string& key, double fallback) const {
  // A configuration that is not an object, such as null, counts as having no keys, so every lookup
  // then yields the fallback.
  if (!config.is_object() || !config.contains(key) || config[key].is_null()) return fallback;
  if (!config[key].is_number()) fail("layer '" + name + "': '" + key + "' is not a number");
  return config[key].get<double>();
}

bool LayerDescription::flag(const std::string& key, bool fallback) const {
  if (!config.is_object() || !config.contains(key) || config[key].is_null()) return fallback;
  // Only JSON true or false is accepted; the numbers 0 and 1 are refused.
  if (!config[key].is_boolean()) fail("layer '" + name + "': '" + key + "' is not a Boolean");
  return config[key].get<bool>();
}

namespace {

std::string text(std::size_t n) {
  return std::to_string(n);
}

// Layers of one input whose output has the input's size.
class UnaryLayer : public Layer {
 public:
  explicit UnaryLayer(std::string name) : name_(std::move(name)) {}
  // The input count, and through check_size any per-feature parameter size, are checked once here
  // at build time. transform can therefore assume matching sizes.
  std::size_t output_size(const std::vector<std::size_t>& sizes) const override {
    if (sizes.size() != 1) fail("layer '" + name_ + "' takes one input, not " + text(sizes.size()));
    check_size(sizes[0]);
    return sizes[0];
  }
  Vector apply(const std::vector<const Vector*>& inputs) const override {
    // The input is copied because it is const and may also feed other nodes.
    Vector v = *inputs[0];
    transform(v);
    return v;
  }

 protected:
  // The defaults accept any size and leave values unchanged, which is all Identity needs.
  virtual void check_size(std::size_t) const {}
  virtual void transform(Vector&) const {}
  // A per-feature parameter must have the input's size.
  void require(std::size_t have, std::size_t size, const char* what) const {
    if (have != size) {
      fail("layer '" + name_ + "': " + what + " has " + text(have) + " values for " + text(size) +
           " features");
    }
  }
  std::string name_;
};

// Used for InputLayer and for every kind that is_identity lists; it passes its input through.
class Identity : public UnaryLayer {
  using UnaryLayer::UnaryLayer;
};

class ActivationLayer : public UnaryLayer {
 public:
  // The activation name is resolved here, so an unknown name fails while the graph is built.
  ActivationLayer(std::string name, const std::string& activation)
      : UnaryLayer(std::move(name)), activation_(activation) {}
  void transform(Vector& v) const override { activation_.apply(v); }

 private:
  Activation activation_;
};

// y = f(W x + b), W of inputs x units as the file stores it (row-major).
class Dense : public Layer {
 public:
  explicit Dense(const LayerDescription& description)
      : name_(description.name),
        activation_(description.config.value("activation", std::string("linear"))) {
    double units = description.number("units", -1);
    // The negated range test also refuses NaN and caps units at 2^24. The floor comparison refuses
    // fractional counts.
    if (!(units >= 1 && units <= 1 << 24) || units != std::floor(units)) {
      fail("layer '" + name_ + "': bad number of units");
    }
    units_ = static_cast<std::size_t>(units);
    kernel_ = description.param("weights");
    // The file does not state the input count; it is derived from the number of weights. For
    // example, 12 weights with 3 units give 4 inputs, while 10 weights fail here.
    if (kernel_.size() % units_ != 0) {
      fail("layer '" + name_ + "': " + text(kernel_.size()) + " weights for " + text(units_) +
           " units");
    }
    inputs_ = kernel_.size() / units_;
    if (description.flag("use_bias", true)) {
      // Both param calls return the same stored vector, so the data pointer and the size agree.
      bias_ = Eigen::Map<const Vector>(description.param("bias").data(),
                                       description.param("bias").size());
      if (static_cast<std::size_t>(bias_.size()) != units_) {
        fail("layer '" + name_ + "': " + text(bias_.size()) + " biases for " + text(units_) +
             " units");
      }
    } else {
      // Without a bias, a zero vector lets apply keep a single formula.
      bias_ = Vector::Zero(units_);
    }
    // The file's inputs x units row-major block is transposed into a units x inputs matrix, so
    // apply is one matrix-vector product. For 4 inputs and 3 units, weights_ is 3 x 4.
    weights_ =
        Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(
            kernel_.data(), inputs_, units_)
            .transpose();
    // The raw weights are released once they have been copied into weights_.
    kernel_.clear();
    kernel_.shrink_to_fit();
  }
  std::size_t output_size(const std::vector<std::size_t>& sizes) const override {
    // The input size must equal the derived input count, which makes weights_ times the input well
    // formed at evaluation.
    if (sizes.size() != 1 || sizes[0] != inputs_) {
      fail("layer '" + name_ + "' expects " + text(inputs_) + " inputs");
    }
    return units_;
  }
  Vector apply(const std::vector<const Vector*>& inputs) const override {
    Vector v = weights_ * *inputs[0] + bias_;
    activation_.apply(v);
    return v;
  }

 private:
  std::string name_;
  Activation activation_;
  std::size_t units_ = 0, inputs_ = 0;
  std::vector<float> kernel_;
  Eigen::MatrixXf weights_;
  Vector bias_;
};

class ReLULayer : public UnaryLayer {
 public:
  explicit ReLULayer(const LayerDescription& description)
      : UnaryLayer(description.name),
        max_(static_cast<float>(
            description.number("max_value", std::numeric_limits<float>::infinity()))),
        slope_(static_cast<float>(description.number("negative_slope", 0))),
        threshold_(static_cast<float>(description.number("threshold", 0))) {}
  void transform(Vector& v) const override {
    v = v.unaryExpr([this](float x) {
      // max_value is tested first, so it caps even when threshold lies above it. Below threshold
      // the result is slope times the distance from threshold. With max 6, slope 0.1 and threshold
      // 1: x = 8 gives 6, x = 3 gives 3, and x = 0 gives -0.1.
      if (x >= max_) return max_;
      return x >= threshold_ ? x : slope_ * (x - threshold_);
    });
  }

 private:
  float max_, slope_, threshold_;
};

class LeakyReLU : public UnaryLayer {
 public:
  explicit LeakyReLU(const LayerDescription& description)
      : UnaryLayer(description.name),
        alpha_(static_cast<float>(
            description.number("alpha", description.number("negative_slope", 0.3)))) {}
  void transform(Vector& v) const override {
    v = v.unaryExpr([this](float x) { return x > 0 ? x : alpha_ * x; });
  }

 private:
  float alpha_;
};

class ELU : public UnaryLayer {
 public:
  explicit ELU(const LayerDescription& description)
      : UnaryLayer(description.name), alpha_(static_cast<float>(description.number("alpha", 1))) {}
  void transform(Vector& v) const override {
    v = v.unaryExpr([this](float x) { return x > 0 ? x : alpha_ * (std::exp(x) - 1); });
  }

 private:
  float alpha_;
};

class PReLU : public UnaryLayer {
 public:
  explicit PReLU(const LayerDescription& description) : UnaryLayer(description.name) {
    const auto& alpha = description.param("alpha");
    // A single alpha is shared by every feature; otherwise there is one alpha per feature.
    alpha_ = Eigen::Map<const Vector>(alpha.data(), alpha.size());
  }
  void check_size(std::size_t size) const override {
    // A one-value alpha fits any input size; any other count must equal the input size.
    if (alpha_.size() != 1) require(alpha_.size(), size, "alpha");
  }
  void transform(Vector& v) const override {
    if (alpha_.size() == 1) {
      float a = alpha_[0];
      v = v.unaryExpr([a](float x) { return x > 0 ? x : a * x; });
    } else {
      // Keeps x_i where it is positive and uses alpha_i times x_i elsewhere.
      v = (v.array() > 0).select(v, alpha_.cwiseProduct(v));
    }
  }

 private:
  Vector alpha_;
};

// y = gamma (x - mean) / sqrt(variance + epsilon) + beta, folded into y = a x + c.
class BatchNormalization : public UnaryLayer {
 public:
  explicit BatchNormalization(const LayerDescription& description) : UnaryLayer(description.name) {
    const auto& mean = description.param("moving_mean");
    const auto& variance = description.param("moving_variance");
    // The feature count comes from moving_mean, and every other vector must match it.
    std::size_t n = mean.size();
    require(variance.size(), n, "moving_variance");
    std::vector<float> gamma =
        description.flag("scale", true) ? description.param("gamma") : std::vector<float>(n, 1.0f);
    std::vector<float> beta =
        description.flag("center", true) ? description.param("beta") : std::vector<float>(n, 0.0f);
    require(gamma.size(), n, "gamma");
    require(beta.size(), n, "beta");
    float epsilon = static_cast<float>(description.number("epsilon", 1e-3));
    scale_.resize(n);
    shift_.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      // Take gamma 2, variance 3, epsilon 1, mean 4 and beta 1. Then scale is 2 / sqrt(4) = 1 and
      // shift is 1 - 4 * 1 = -3, so x maps to x - 3.
      scale_[i] = gamma[i] / std::sqrt(variance[i] + epsilon);
      shift_[i] = beta[i] - mean[i] * scale_[i];
    }
  }
  void check_size(std::size_t size) const override { require(scale_.size(), size, "moving_mean"); }
  void transform(Vector& v) const override { v = v.cwiseProduct(scale_) + shift_; }

 private:
  Vector scale_, shift_;
};

// Reshape of a vector: the target's size must be the input's.
class Reshape : public UnaryLayer {
 public:
  explicit Reshape(const LayerDescription& description) : UnaryLayer(description.name) {
    // A missing target_shape acts as an empty list: size 1 and no open dimension.
    const auto& shape = description.config.contains("target_shape")
                            ? description.config["target_shape"]
                            : nlohmann::json::array();
    if (!shape.is_array()) fail("layer '" + name_ + "': bad target shape");
    for (const auto& dim : shape) {
      if (!dim.is_number_integer()) fail("layer '" + name_ + "': bad target shape");
      long long d = dim.get<long long>();
      // One -1 leaves that dimension to be inferred. A second -1 falls to the failure below.
      if (d == -1 && !open_) {
        open_ = true;
      } else if (d >= 1 && d <= (1 << 30) &&
                 size_ <= std::size_t{1 << 30} / static_cast<std::size_t>(d)) {
        size_ *= static_cast<std::size_t>(d);
      } else {
        fail("layer '" + name_ + "': bad target shape");
      }
    }
  }
  void check_size(std::size_t size) const override {
    // With an open dimension, the input must be a multiple of the known product; otherwise it must
    // equal it. [2, -1, 3] accepts 12 or 18 values but not 10. The output keeps the input's size.
    if (open_ ? size % size_ != 0 : size != size_) {
      fail("layer '" + name_ + "': cannot reshape " + text(size) + " values");
    }
  }

 private:
  std::size_t size_ = 1;
  bool open_ = false;
};

// Layers joining several inputs of one size element by element.
class Merge : public Layer {
 public:
  using Join = std::function<void(Vector&, const Vector&)>;
  // average divides the joined result by the input count. two_only limits the layer to exactly two
  // inputs, as Subtract needs.
  Merge(std::string name, Join join, bool average = false, bool two_only = false)
      : name_(std::move(name)), join_(std::move(join)), average_(average), two_only_(two_only) {}
  std::size_t output_size(const std::vector<std::size_t>& sizes) const override {
    // Every merge needs at least two inputs, and all of them must have one size.
    if (sizes.size() < 2 || (two_only_ && sizes.size() != 2)) {
      fail("layer '" + name_ + "' cannot join " + text(sizes.size()) + " inputs");
    }
    for (std::size_t size : sizes) {
      if (size != sizes[0]) fail("layer '" + name_ + "' joins inputs of different sizes");
    }
    return sizes[0];
  }
  Vector apply(const std::vector<const Vector*>& inputs) const override {
    Vector v = *inputs[0];
    // Inputs fold left into a copy of the first, so Subtract computes the first input minus the
    // second.
    for (std::size_t i = 1; i < inputs.size(); ++i) join_(v, *inputs[i]);
    // For Average, inputs 2, 4 and 9 sum to 15, and dividing by 3 gives 5.
    if (average_) v /= static_cast<float>(inputs.size());
    return v;
  }

 private:
  std::string name_;
  Join join_;
  bool average_, two_only_;
};

class Concatenate : public Layer {
 public:
  explicit Concatenate(std::string name) : name_(std::move(name)) {}
  // Unlike Merge, one input is allowed and sizes may differ; the output size is their sum.
  std::size_t output_size(const std::vector<std::size_t>& sizes) const override {
    if (sizes.empty()) fail("layer '" + name_ + "' has no input");
    std::size_t total = 0;
    for (std::size_t size : sizes) total += size;
    return total;
  }
  Vector apply(const std::vector<const Vector*>& inputs) const override {
    Eigen::Index total = 0;
    for (const Vector* input : inputs) total += input->size();
    Vector v(total);
    Eigen::Index at = 0;
    for (const Vector* input : inputs) {
      // Inputs are copied in inbound order, each starting where the previous one ended.
      v.segment(at, input->size()) = *input;
      at += input->size();
    }
    return v;
  }

 private:
  std::string name_;
};

bool is_identity(const std::string& kind) {
  // These kinds do nothing at inference, or only change a shape that flat vectors ignore, so each
  // becomes an Identity.
  static const char* kinds[] = {"Dropout",          "AlphaDropout",           "GaussianDropout",
                                "GaussianNoise",    "SpatialDropout1D",       "SpatialDropout2D",
                                "SpatialDropout3D", "ActivityRegularization", "Flatten"};
  return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* k) { return kind == k; });
}

}  // namespace

// Kind names are matched exactly. Each layer's constructor checks its own configuration and
// parameters, so a bad layer fails while the graph is built.
std::unique_ptr<Layer> make_layer(const LayerDescription& description) {
  const std::string& kind = description.kind;
  if (kind == "InputLayer" || is_identity(kind))
    return std::make_unique<Identity>(description.name);
  if (kind == "Dense") return std::make_unique<Dense>(description);
  if (kind == "Activation") {
    // A missing activation name becomes an empty string, which Activation refuses as unknown.
    return std::make_unique<ActivationLayer>(description.name,
                                             description.config.value("activation", std::string()));
  }
  if (kind == "ReLU") return std::make_unique<ReLULayer>(description);
  if (kind == "LeakyReLU") return std::make_unique<LeakyReLU>(description);
  if (kind == "ELU") return std::make_unique<ELU>(description);
  if (kind == "PReLU") return std::make_unique<PReLU>(description);
  if (kind == "BatchNormalization") return std::make_unique<BatchNormalization>(description);
  if (kind == "Reshape") return std::make_unique<Reshape>(description);
  if (kind == "Concatenate") return std::make_unique<Concatenate>(description.name);
  if (kind == "Add")
    return std::make_unique<Merge>(description.name, [](Vector& v, const Vector& x) { v += x; });
  if (kind == "Subtract") {
    return std::make_unique<Merge>(
        description.name, [](Vector& v, const Vector& x) { v -= x; }, false, true);
  }
  if (kind == "Multiply") {
    return std::make_unique<Merge>(description.name,
                                   [](Vector& v, const Vector& x) { v = v.cwiseProduct(x); });
  }
  if (kind == "Average") {
    return std::make_unique<Merge>(
        description.name, [](Vector& v, const Vector& x) { v += x; }, true);
  }
  if (kind == "Maximum") {
    return std::make_unique<Merge>(description.name,
                                   [](Vector& v, const Vector& x) { v = v.cwiseMax(x); });
  }
  if (kind == "Minimum") {
    return std::make_unique<Merge>(description.name,
                                   [](Vector& v, const Vector& x) { v = v.cwiseMin(x); });
  }
  // fail never returns, so no final return is needed.
  fail("unknown layer type: " + kind);
}

}  // namespace dravo::neural
