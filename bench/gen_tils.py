#!/usr/bin/env python3
"""A problem of N timed literals within one unit of time, for tils_domain.pddl.

    gen_tils.py N [add|alternate] > pN.pddl

Prints a PDDL problem whose initial state is N timed literals at 1.0000000,
1.0000001, ... that each add (p) ("add", the default), or by turns (p) and
(r) ("alternate"), and whose goal (q) needs one step of the domain's only
action, which reads (p) at its start. The forward search expands about N
states, one per literal, so the problem measures what a literal costs.
"""
import sys


def problem(count, kind):
    literals = []
    for i in range(count):
        atom = "(p)" if kind == "add" or i % 2 == 0 else "(r)"
        literals.append("(at 1.%07d %s)" % (i, atom))
    return "(define (problem tils-%d) (:domain tils) (:init %s) (:goal (q)))" % (
        count, " ".join(literals))


def main(argv):
    kinds = ("add", "alternate")
    if len(argv) not in (2, 3) or not argv[1].isdigit() or (len(argv) == 3 and argv[2] not in kinds):
        sys.exit(__doc__)
    print(problem(int(argv[1]), argv[2] if len(argv) == 3 else "add"))


if __name__ == "__main__":
    main(sys.argv)
