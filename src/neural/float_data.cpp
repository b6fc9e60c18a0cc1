/*
 * Decodes the numbers of a model file into floats. Base64 text goes through a table-driven decoder
 * into bytes, and those bytes are read four at a time as little-endian float32. Plain JSON arrays
 * are converted number by number. read_floats picks the path from the JSON type, and every
 * malformed input throws ModelError through fail.
 */
#include "neural/float_data.hpp"

#include <array>
#include <bit>
#include <cstdint>

#include "neural/layer.hpp"

namespace dravo::neural {

namespace {

constexpr std::array<std::int8_t, 256> base64_table() {
  std::array<std::int8_t, 256> table{};
  // -1 marks every byte outside the alphabet, '=' included, so padding left inside the data fails
  // the lookup below.
  for (auto& entry : table) entry = -1;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}

std::vector<unsigned char> decode_base64(const std::string& text) {
  static constexpr auto table = base64_table();
  std::size_t length = text.size();
  while (length > 0 && text[length - 1] == '=' && text.size() - length < 2) --length;
  // One leftover character carries only 6 bits, too few for a byte, so no valid text leaves one.
  if (text.size() % 4 != 0 || length % 4 == 1) fail("invalid base64 data");
  std::vector<unsigned char> bytes;
  bytes.reserve(length * 3 / 4);
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < length; ++i) {
    std::int8_t value = table[static_cast<unsigned char>(text[i])];
    if (value < 0) fail("invalid base64 data");
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    // Four characters give 24 bits, emitted as three bytes from the most significant down; then
    // the accumulator restarts.
    if (++count == 4) {
      bytes.push_back(static_cast<unsigned char>(bits >> 16));
      bytes.push_back(static_cast<unsigned char>(bits >> 8));
      bytes.push_back(static_cast<unsigned char>(bits));
      bits = 0;
      count = 0;
    }
  }
  // Two leftover characters carry 12 bits, and the top 8 form one byte. Three carry 18 bits: two
  // bytes, with the last 2 bits dropped. For example, 8 characters ending in one '=' leave count 3
  // and give 5 bytes.
  if (count == 2) bytes.push_back(static_cast<unsigned char>(bits >> 4));
  if (count == 3) {
    bytes.push_back(static_cast<unsigned char>(bits >> 10));
    bytes.push_back(static_cast<unsigned char>(bits >> 2));
  }
  return bytes;
}

std::vector<float> floats_of_bytes(const std::vector<unsigned char>& bytes) {
  if (bytes.size() % 4 != 0) {
    fail("float data of " + std::to_string(bytes.size()) +
         " bytes is not a whole number of floats");
  }
  std::vector<float> values(bytes.size() / 4);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const unsigned char* b = &bytes[4 * i];
    // The word is assembled from individual bytes, so the result is the same on any host byte
    // order.
    std::uint32_t word = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
                         std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    values[i] = std::bit_cast<float>(word);
  }
  return values;
}

}  // namespace

std::vector<float> decode_base64_floats(const std::string& text) {
  return floats_of_bytes(decode_base64(text));
}

std::vector<float> read_floats(const nlohmann::json& data, const std::string& what) {
  if (data.is_string()) return decode_base64_floats(data.get_ref<const std::string&>());
  if (!data.is_array()) fail(what + " is neither base64 text nor a number array");
  // An array counts as base64 parts when its first element is a string. An empty array falls
  // through to the number path and yields no values.
  if (!data.empty() && data.front().is_string()) {
    // Each part is whole base64 text; a float may straddle two parts.
    std::vector<unsigned char> bytes;
    for (const auto& part : data) {
      if (!part.is_string()) fail(what + " mixes base64 text with other values");
      auto more = decode_base64(part.get_ref<const std::string&>());
      bytes.insert(bytes.end(), more.begin(), more.end());
    }
    // Each part is padded on its own, so its bytes are joined before the whole buffer is split
    // into floats.
    return floats_of_bytes(bytes);
  }
  std::vector<float> values;
  values.reserve(data.size());
  for (const auto& number : data) {
    if (!number.is_number()) fail(what + " holds a value that is not a number");
    // get<float> narrows any JSON number, integer or double, to float.
    values.push_back(number.get<float>());
  }
  return values;
}

}  // namespace dravo::neural
