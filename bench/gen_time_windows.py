#!/usr/bin/env python3
"""Time-window problems for cases/time-windows/domain.pddl.

    gen_time_windows.py staffed N G > p.pddl   every place staffed; goal: serve l0 .. l(G-1)
    gen_time_windows.py truck N > p.pddl       one truck at l0 on a ring of roads; goal: serve l0

Prints a PDDL problem over 20 places l0 .. l19 with N windows of timed literals: window j
opens place j mod 20 at 1 + 8 (j mod 20) + 170 (j div 20) and closes it 10 units later.
Serving a place takes 5 units inside one of its windows and someone there; driving to a
neighbour on the ring takes 2. Windows after the last one the goals need change nothing a
plan needs, so the search should pay little for them whatever N. Run it as

    dravo-plan bench/cases/time-windows/domain.pddl p.pddl
"""
import sys

PLACES = 20


def windows(count):
    literals = []
    for j in range(count):
        place = j % PLACES
        opens = 1 + 8 * place + 170 * (j // PLACES)
        literals.append("(at %d (open l%d))" % (opens, place))
        literals.append("(at %d (not (open l%d)))" % (opens + 10, place))
    return literals


def problem(kind, count, goals):
    if kind == "staffed":
        init = ["(here l%d)" % i for i in range(PLACES)]
    else:
        init = ["(here l0)"]
        for a in range(PLACES):
            init += ["(road l%d l%d)" % (a, (a + 1) % PLACES),
                     "(road l%d l%d)" % (a, (a + PLACES - 1) % PLACES)]
    init += windows(count)
    return ("(define (problem windows-%s-%d) (:domain tw) (:objects %s - loc)\n"
            " (:init %s)\n (:goal (and %s)))" % (
                kind, count, " ".join("l%d" % i for i in range(PLACES)), " ".join(init),
                " ".join("(served l%d)" % i for i in range(goals))))


def main(argv):
    args = argv[1:]
    if (len(args) == 3 and args[0] == "staffed" and args[1].isdigit() and args[2].isdigit()
            and 1 <= int(args[2]) <= PLACES):
        print(problem("staffed", int(args[1]), int(args[2])))
    elif len(args) == 2 and args[0] == "truck" and args[1].isdigit():
        print(problem("truck", int(args[1]), 1))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
