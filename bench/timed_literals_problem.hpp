// A PDDL problem of n timed literals adding (p) at 1.0000000, 1.0000001, ...
// (all within one unit of time), and a domain whose one action needs (p) at
// its start and adds the goal (q) at its end.

#pragma once

#include <cstdio>
#include <sstream>
#include <string>

namespace dravo::bench {

inline const char* const kTimedLiteralsDomain =
    "(define (domain tils) (:requirements :durative-actions)\n"
    " (:predicates (p) (q))\n"
    " (:durative-action a :parameters () :duration (= ?duration 1)\n"
    "  :condition (at start (p)) :effect (at end (q))))\n";

inline std::string timed_literals_problem(long n) {
  std::ostringstream text;
  text << "(define (problem tils) (:domain tils) (:init";
  char time[32];
  for (long i = 0; i < n; ++i) {
    std::snprintf(time, sizeof time, "1.%07ld", i);
    text << " (at " << time << " (p))";
  }
  text << ") (:goal (q)))\n";
  return text.str();
}

}  // namespace dravo::bench
