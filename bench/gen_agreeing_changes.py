#!/usr/bin/env python3
"""Small PDDL problems whose changes of an atom agree with one change and clash with another.

    gen_agreeing_changes.py OUTDIR FIRST COUNT

Writes OUTDIR/changes-NNNNN/domain.pddl and problem.pddl for random streams FIRST ..
FIRST+COUNT-1. One or two steps (of duration 0.005, 0.5 or 1) each add or delete (p) or (q)
at their start and end, read them now and then, and run inside a window of timed literals;
two to five timed literals add or delete (p) and (q) within 0.012 of the windows' opening or
of half a unit later. So a step's change may agree with the latest change of an atom (meeting it) and
clash with one less than plan-epsilon (0.01) before that. Many problems have no plan.
"""
import os
import random
import sys

ATOMS = ["p", "q"]


def literal(rng, atom):
    return "(%s)" % atom if rng.random() < 0.6 else "(not (%s))" % atom


def action(rng, i):
    duration = rng.choice(["0.005", "0.5", "1"])
    conditions = ["(over all (w%d))" % i]
    effects = ["(at end (g%d))" % i]
    for when in ("start", "end"):
        if rng.random() < 0.7:
            effects.append("(at %s %s)" % (when, literal(rng, rng.choice(ATOMS))))
        if rng.random() < 0.4:
            conditions.append("(at %s (%s))" % (when, rng.choice(ATOMS)))
    return ("(:durative-action a%d :parameters () :duration (= ?duration %s)"
            " :condition (and %s) :effect (and %s))"
            % (i, duration, " ".join(conditions), " ".join(effects)))


def problem(rng):
    actions = [action(rng, i) for i in range(rng.randint(1, 2))]
    init = ["(%s)" % atom for atom in ATOMS if rng.random() < 0.5]
    base = rng.randint(1, 3)
    for _ in range(rng.randint(2, 5)):
        at = base + rng.randint(0, 12) / 1000 + rng.choice([0, 0.5])
        atom = rng.choice(ATOMS)
        change = "(%s)" % atom if rng.random() < 0.5 else "(not (%s))" % atom
        init.append("(at %.3f %s)" % (at, change))
    for i in range(len(actions)):
        opens = base - rng.randint(0, 10) / 1000
        init.append("(at %.3f (w%d))" % (opens, i))
        init.append("(at %.3f (not (w%d)))" % (opens + rng.choice([0.52, 1.03, 1.6, 2.5]), i))
    steps = range(len(actions))
    predicates = ATOMS + ["w%d" % i for i in steps] + ["g%d" % i for i in steps]
    declared = " ".join("(%s)" % p for p in predicates)
    domain = ("(define (domain fz) (:requirements :durative-actions :negative-preconditions)"
              " (:predicates %s) %s)" % (declared, " ".join(actions)))
    goal = " ".join("(g%d)" % i for i in steps)
    return domain, "(define (problem fz1) (:domain fz) (:init %s) (:goal (and %s)))" % (
        " ".join(init), goal)


def main(argv):
    if len(argv) != 4 or not argv[2].isdigit() or not argv[3].isdigit():
        sys.exit(__doc__)
    first, count = int(argv[2]), int(argv[3])
    for stream in range(first, first + count):
        domain, text = problem(random.Random(stream))
        folder = os.path.join(argv[1], "changes-%05d" % stream)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "domain.pddl"), "w") as out:
            out.write(domain + "\n")
        with open(os.path.join(folder, "problem.pddl"), "w") as out:
            out.write(text + "\n")


if __name__ == "__main__":
    main(sys.argv)
