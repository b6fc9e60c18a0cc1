#!/usr/bin/env python3
"""Small PDDL problems whose timed literals press steps together.

    gen_windows.py OUTDIR FIRST COUNT [EPSILON]

Writes OUTDIR/windows-NNNN/domain.pddl, problem.pddl and plan.txt for random
streams FIRST .. FIRST+COUNT-1. Each step (2 to 4 of them, some shorter than
EPSILON, 0.01 by default) runs inside a window of timed literals only a
little longer than the step; the steps start in one short stretch, so the
windows leave starts, ends and conditions less than EPSILON apart. A step
may also read at its start or end an atom that holds from the start, a
little after a timed literal on another atom; change an atom at its start
that nothing reads; or need what an earlier step adds at its end, over all
or at its start (then at least EPSILON after that end). plan.txt is the plan the windows were drawn around:
every problem has a plan, which PDDL 2.1's rules accept at EPSILON.
"""
import os
import random
import sys
from fractions import Fraction


def text(value):
    return "%.4f" % value


def problem(rng, epsilon):
    steps = rng.randint(2, 4)
    preds, actions, init, goals, plan = [], [], [], [], []
    start = Fraction(rng.randint(0, 20), 1000)
    ends = []
    for i in range(steps):
        duration = rng.choice([Fraction(5, 1000), Fraction(1, 2), Fraction(1)])
        conditions = ["(over all (w%d))" % i]
        effects = ["(at end (g%d))" % i]
        preds += ["(w%d)" % i, "(g%d)" % i]
        if ends and rng.random() < 0.5:
            # needs what an earlier step adds at its end
            j = rng.randrange(len(ends))
            if rng.random() < 0.5:
                conditions.append("(over all (g%d))" % j)
                start = max(start, ends[j])
            else:
                conditions.append("(at start (g%d))" % j)
                start = max(start, ends[j] + epsilon)
        if rng.random() < 0.5:
            effects.append("(at start (x%d))" % i)  # read by nothing
            preds.append("(x%d)" % i)
        for at, when in (("start", start), ("end", start + duration)):
            if rng.random() < 0.3:
                # a condition a little after a timed literal on another atom
                given = when - Fraction(rng.randint(1, 9), 1000)
                if given > 0:
                    name = "u%d%s" % (i, at[0])
                    conditions.append("(at %s (%s))" % (at, name))
                    preds += ["(%s)" % name, "(z%s)" % name]
                    init += ["(%s)" % name, "(at %s (z%s))" % (text(given), name)]
        opens = max(Fraction(0), start - Fraction(rng.randint(0, 3), 1000))
        closes = start + duration + Fraction(rng.randint(0, 3), 1000)
        init += ["(at %s (w%d))" % (text(opens), i) if opens > 0 else "(w%d)" % i,
                 "(at %s (not (w%d)))" % (text(closes), i)]
        actions.append("(:durative-action a%d :parameters () :duration (= ?duration %s)"
                       " :condition (and %s) :effect (and %s))"
                       % (i, text(duration), " ".join(conditions), " ".join(effects)))
        goals.append("(g%d)" % i)
        plan.append("%s: (a%d) [%s]" % (text(start), i, text(duration)))
        ends.append(start + duration)
        start += Fraction(rng.randint(0, 9), 1000)
    return preds, actions, init, goals, plan


def write(folder, made):
    preds, actions, init, goals, plan = made
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "domain.pddl"), "w") as out:
        out.write("(define (domain windows)\n  (:requirements :durative-actions)\n"
                  "  (:predicates %s)\n  %s)\n"
                  % (" ".join(preds), "\n  ".join(actions)))
    with open(os.path.join(folder, "problem.pddl"), "w") as out:
        out.write("(define (problem windows1) (:domain windows)\n  (:init %s)\n"
                  "  (:goal (and %s)))\n" % (" ".join(init), " ".join(goals)))
    with open(os.path.join(folder, "plan.txt"), "w") as out:
        out.write("\n".join(plan) + "\n")


def main():
    out, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    epsilon = Fraction(sys.argv[4]) if len(sys.argv) > 4 else Fraction(1, 100)
    for stream in range(first, first + count):
        write(os.path.join(out, "windows-%04d" % stream),
              problem(random.Random(stream), epsilon))


if __name__ == "__main__":
    main()
