#!/usr/bin/env python3
"""N goals that do not interact, for independent_goals_domain.pddl.

    gen_independent_goals.py N > pN.pddl

Prints a PDDL problem of N items i0 .. i(N-1), none done at first, and the goal that each is
done. The domain's only action, `work ?i` (duration 1), needs the item not done at its start
and makes it done at its end, so the N steps in any order are a plan: the forward search at
the default weight expands many orderings of the same steps, with `-w 1` (the estimate alone)
2 N + 2 states. N = 40 prints tests/fixtures/planning/forty_items_problem.pddl byte for
byte. Run it as

    dravo-plan bench/independent_goals_domain.pddl pN.pddl [-w 1]
"""
import sys


def problem(count):
    items = ["i%d" % i for i in range(count)]
    return "(define (problem items%d) (:domain items) (:objects %s - item) (:init) (:goal (and %s)))" % (
        count, " ".join(items), " ".join("(done %s)" % i for i in items))


def main(argv):
    if len(argv) != 2 or not argv[1].isdigit() or int(argv[1]) < 1:
        sys.exit(__doc__)
    print(problem(int(argv[1])))


if __name__ == "__main__":
    main(sys.argv)
