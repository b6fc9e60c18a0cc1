/*
 * Feeds a generated scanner from a std::istream without waiting for a full buffer, and renders a
 * byte for error messages. flex_get_input takes whatever readsome offers and falls back to one
 * blocking get only when nothing is buffered.
 */
#include "parsers/scanner_support.hpp"

#include <istream>

#include "core/errors.hpp"

namespace dravo {

namespace {

std::size_t available(std::istream& in, char* buffer, std::size_t max) {
  std::streamsize count = in.readsome(buffer, static_cast<std::streamsize>(max));
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace

std::size_t flex_get_input(std::istream& in, char* buffer, std::size_t max) {
  if (max == 0) return 0;
  std::size_t count = available(in, buffer, max);
  // Nothing buffered and no end yet: block for one character.
  if (count > 0 || in.eof()) return count;

  int c = in.get();
  if (c == std::istream::traits_type::eof()) {
    // EOF without the eof bit set means a failure, not the end.
    if (in.bad() || !in.eof()) throw ParserError("The input cannot be read");
    return 0;
  }
  buffer[0] = static_cast<char>(c);
  if (max == 1) return 1;
  return 1 + available(in, buffer + 1, max - 1);
}

std::string printable_character(char c) {
  if (c == '\0') return "\\0";
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7f) return std::string(1, c);
  constexpr const char* kDigits = "0123456789abcdef";
  // For byte 0x1b: 0x1b >> 4 is 1 and 0x1b & 0xf is 11, giving "\x1b".
  return std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xf];
}

}  // namespace dravo
