#pragma once

// What the generated scanners of both problem readers share: the buffer
// filler behind their YY_INPUT and the rendering of a rejected character.

#include <cstddef>
#include <iosfwd>
#include <string>

namespace dravo {

// Fills `buffer` with at most `max` bytes of `in` and returns the count, 0 at
// the end of the input. What the stream already holds is taken without
// waiting; only when it holds nothing does one blocking read wait for the
// next character, which is returned together with whatever arrived with it.
// So a scanner reading a pipe never waits for a full buffer. A stream that
// fails for any reason other than its end (a directory opened as a file, a
// read error) throws ParserError: it must not pass for an empty input.
std::size_t flex_get_input(std::istream& in, char* buffer, std::size_t max);

// The character as an error message shows it: itself when printable; NUL,
// which would cut the message short, as "\0"; any other byte (a control
// character, a byte of a binary file or of a multi-byte character) as "\x7f",
// so that a message stays readable text on one line.
std::string printable_character(char c);

}  // namespace dravo
