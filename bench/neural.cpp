// Loading and running the learned heuristic's network. The model files are
// written here: a chain of Dense layers whose weights are base64 text, as model
// writers store them. The load series reports the file size; the prediction
// series runs one state vector through Dense 64 -> 64 -> 1 and wider chains.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "neural/model.hpp"

namespace {

// Packs each group of three bytes into a 24-bit chunk and emits four 6-bit indices into the
// alphabet. A last group of one or two bytes is padded with '='. For example, four floats give 16
// bytes, so (16 + 2) / 3 * 4 = 24 characters, ending in "==".
std::string base64(const std::vector<float>& values) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Four bytes per float; the copy reinterprets the floats' storage byte for byte.
  std::vector<unsigned char> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());  // x86 is little-endian
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    std::uint32_t chunk = std::uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) chunk |= std::uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
    text += alphabet[(chunk >> 18) & 63];
    text += alphabet[(chunk >> 12) & 63];
    text += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
    text += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
  }
  return text;
}

// Gives deterministic values from scale * ((i * 7919) % 101) / 101 - scale / 2, which lies between
// -scale / 2 and just under scale / 2. For example, i = 1 gives 41 / 101 of the scale, less half
// of it.
std::vector<float> numbers(std::size_t count, float scale) {
  std::vector<float> values(count);
  for (std::size_t i = 0; i < count; ++i)
    values[i] = scale * static_cast<float>((i * 7919) % 101) / 101.0f - scale / 2;
  return values;
}

// Input of `widths[0]` features through Dense layers of the other widths.
std::string chain_model(const std::vector<int>& widths) {
  // The input layer comes first and has no inbound nodes; each Dense layer names the layer before
  // it.
  std::string layers = R"({"class_name":"InputLayer","name":"in","config":{},"inbound_nodes":[]})";
  std::string params;
  std::string previous = "in";
  for (std::size_t i = 1; i < widths.size(); ++i) {
    std::string name = std::string("d").append(std::to_string(i));
    // Only the last layer is linear, so a chain ends in one unactivated output; the others use
    // relu.
    bool last = i + 1 == widths.size();
    layers += R"(,{"class_name":"Dense","name":")" + name + R"(","config":{"units":)" +
              std::to_string(widths[i]) + R"(,"activation":")" + (last ? "linear" : "relu") +
              R"("},"inbound_nodes":[[[")" + previous + R"(",0,0,{}]]]})";
    if (!params.empty()) params += ",";
    // The weights hold widths[i - 1] * widths[i] values and the bias holds widths[i]. For {64, 64,
    // 1}, that is 4096 and 64 for d1, then 64 and 1 for d2.
    params += "\"" + name + R"(":{"weights":")" +
              base64(numbers(std::size_t(widths[i - 1]) * widths[i], 0.2f)) + R"(","bias":")" +
              base64(numbers(widths[i], 0.1f)) + "\"}";
    previous = name;
  }
  return R"({"architecture":{"class_name":"Functional","config":{"layers":[)" + layers +
         R"(],"input_layers":[["in",0,0]],"output_layers":[[")" + previous +
         R"(",0,0]]}},"input_shapes":[[1,1,1,1,)" + std::to_string(widths[0]) +
         R"(]],"trainable_params":{)" + params + "}}";
}

// The benchmark argument 0, 1 or 2 picks the series; all three chains take 64 inputs and end in
// one output.
const std::vector<int>& widths_of(int series) {
  static const std::vector<std::vector<int>> all = {
      {64, 64, 1}, {64, 256, 256, 1}, {64, 256, 256, 256, 256, 1}};
  return all[series];
}

void BM_LoadModel(benchmark::State& state) {
  // The text is built before the loop, so the timed part is the parse alone.
  std::string text = chain_model(widths_of(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto model = dravo::neural::Model::from_text(text);
    benchmark::DoNotOptimize(model);
  }
  state.counters["file_kb"] = static_cast<double>(text.size()) / 1024;
}
BENCHMARK(BM_LoadModel)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_Predict(benchmark::State& state) {
  const auto& widths = widths_of(static_cast<int>(state.range(0)));
  // The model is loaded once; each iteration times a single prediction.
  auto model = dravo::neural::Model::from_text(chain_model(widths));
  // With a scale of 1, the features lie between -0.5 and 0.5.
  std::vector<float> input = numbers(widths[0], 1.0f);
  for (auto _ : state) benchmark::DoNotOptimize(model.predict_single(input));
}
BENCHMARK(BM_Predict)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
