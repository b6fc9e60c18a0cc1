/*
 * Turns an activation name from a model file into a Kind once, at construction, and then applies
 * that kind element by element to a vector in place. The name table is built on first use and maps
 * both "swish" and "silu" to one kind. An unknown name throws ModelError through fail, which is
 * defined here for the whole neural module.
 */
#include <cmath>
#include <map>

#include "neural/layer.hpp"

namespace dravo::neural {

void fail(const std::string& message) {
  throw ModelError(message);
}

Activation::Activation(const std::string& name) {
  static const std::map<std::string, Kind> kinds = {{"linear", Kind::linear},
                                                    {"relu", Kind::relu},
                                                    {"tanh", Kind::tanh},
                                                    {"sigmoid", Kind::sigmoid},
                                                    {"hard_sigmoid", Kind::hard_sigmoid},
                                                    {"softplus", Kind::softplus},
                                                    {"softsign", Kind::softsign},
                                                    {"selu", Kind::selu},
                                                    {"elu", Kind::elu},
                                                    {"softmax", Kind::softmax},
                                                    {"exponential", Kind::exponential},
                                                    {"swish", Kind::swish},
                                                    {"silu", Kind::swish}};
  auto found = kinds.find(name);
  // Names are matched exactly, so a case or spelling variant is refused while the graph is built,
  // not at evaluation.
  if (found == kinds.end()) fail("unknown activation type: " + name);
  kind_ = found->second;
}

namespace {

float selu(float x) {
  constexpr float alpha = 1.6732632423543772f;
  constexpr float scale = 1.0507009873554805f;
  return scale * (x > 0 ? x : alpha * (std::exp(x) - 1));
}

// log(1 + e^x) without overflow for large x.
float softplus(float x) {
  // For x above 20, log(1 + e^x) exceeds x by less than e^-20, far below float precision at that
  // size. Returning x skips an exp that would overflow float for large x.
  return x > 20 ? x : std::log1p(std::exp(x));
}

}  // namespace

void Activation::apply(Vector& v) const {
  // There is no default: a Kind added without a case here leaves the vector unchanged.
  switch (kind_) {
    case Kind::linear:
      return;
    case Kind::relu:
      v = v.cwiseMax(0.0f);
      return;
    case Kind::tanh:
      v = v.array().tanh();
      return;
    case Kind::sigmoid:
      // The logistic function 1 / (1 + e^-x).
      v = (1.0f + (-v.array()).exp()).inverse();
      return;
    case Kind::hard_sigmoid:
      // The result is 0.2 x + 0.5, clamped to [0, 1]. For example x = 1 gives 0.7, and x = 3 gives
      // 1.1, clamped to 1.
      v = (0.2f * v.array() + 0.5f).cwiseMax(0.0f).cwiseMin(1.0f);
      return;
    case Kind::softplus:
      v = v.unaryExpr([](float x) { return softplus(x); });
      return;
    case Kind::softsign:
      v = v.array() / (1.0f + v.array().abs());
      return;
    case Kind::selu:
      v = v.unaryExpr([](float x) { return selu(x); });
      return;
    case Kind::elu:
      // ELU with a fixed alpha of 1. The ELU layer kind takes its alpha from the file.
      v = v.unaryExpr([](float x) { return x > 0 ? x : std::exp(x) - 1; });
      return;
    case Kind::softmax: {
      // An empty vector has no maximum coefficient, so it is returned as is.
      if (v.size() == 0) return;
      // Subtracting the maximum keeps every exponent at or below 0, so nothing overflows, and the
      // common factor cancels in the division. For [1, 2] this gives exp([-1, 0]) = [0.368, 1],
      // and the result is [0.269, 0.731].
      Eigen::ArrayXf e = (v.array() - v.maxCoeff()).exp();
      v = e / e.sum();
      return;
    }
    case Kind::exponential:
      v = v.array().exp();
      return;
    case Kind::swish:
      // Swish is x times sigmoid(x), written as one division.
      v = v.array() / (1.0f + (-v.array()).exp());
      return;
  }
}

}  // namespace dravo::neural
