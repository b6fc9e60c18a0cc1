#pragma once

// A hash of a number's whole value, for the tables that hold many numbers.
// std::hash<rational> keeps only the whole part of the magnitude, so every
// time in [1, 2) would fall into one bucket of such a table (a problem with
// hundreds of timed literals within one unit of time makes each lookup a walk
// over all of them). Equal values hash alike; the value itself is no contract.

#include <cstddef>

#include "core/numbers.hpp"

namespace dravo {

struct NumberValueHash {
  std::size_t operator()(const integer& value) const;   // as std::hash<integer>
  std::size_t operator()(const rational& value) const;  // numerator and denominator
};

}  // namespace dravo
