#!/usr/bin/env python3
"""Families of PDDL problems for the forward search's two rule sets.

    gen_turn_families.py OUTDIR FIRST COUNT
    gen_turn_families.py copies SRCDIR OUTDIR

The first form writes OUTDIR/<family>-NNNN/domain.pddl and problem.pddl for
random streams FIRST .. FIRST+COUNT-1, one problem of each family per stream:

- wider: pairs of steps that must start at one instant (`a` needs over all
  what `b` adds at its start and deletes at its end), the only plans PDDL 2.1's
  own rules allow and the cautious rules do not, beside chains of independent
  steps that any rules plan;
- deadline: chains of steps of one duration before a timed literal that ends
  what they all need, with steps that undo a link: no plan once plan-epsilon
  keeps the chain's links too far apart (about plan-epsilon 0.3 and above for
  the first random streams), a plan below.

The second form copies every problem folder of SRCDIR twice into OUTDIR, with
each `(= ?duration X)` made `(= ?duration 0)` ("zero") and
`(and (>= ?duration 0) (<= ?duration X))` ("range").
"""
import os
import random
import re
import sys


def wider(rng):
    pairs = rng.randint(1, 2)
    chains = rng.randint(1, 3)
    length = rng.randint(1, 3)
    actions, goals, init = [], [], []
    for i in range(pairs):
        d = rng.choice([1, 2, 3])
        actions.append("(:durative-action a%d :parameters () :duration (= ?duration %d)"
                       " :condition (over all (p%d)) :effect (at end (g%d)))" % (i, d, i, i))
        actions.append("(:durative-action b%d :parameters () :duration (= ?duration %d)"
                       " :condition (and) :effect (and (at start (p%d)) (at end (not (p%d)))))"
                       % (i, d, i, i))
        goals.append("(g%d)" % i)
    for c in range(chains):
        init.append("(r%d_0)" % c)
        for k in range(length):
            actions.append("(:durative-action h%d_%d :parameters () :duration (= ?duration %d)"
                           " :condition (at start (r%d_%d)) :effect (at end (r%d_%d)))"
                           % (c, k, rng.choice([1, 2]), c, k, c, k + 1))
        goals.append("(r%d_%d)" % (c, length))
    preds = ["(p%d) (g%d)" % (i, i) for i in range(pairs)]
    preds += ["(r%d_%d)" % (c, k) for c in range(chains) for k in range(length + 1)]
    return preds, actions, init, goals


def deadline(rng):
    steps = rng.randint(3, 5)
    d = rng.choice([0.25, 0.5])
    spare = rng.randint(1, 3)
    deadline_at = steps * d + rng.choice([0.4, 0.9])
    actions, preds = [], ["(alive)"] + ["(c%d)" % i for i in range(steps)]
    for i in range(steps):
        cond = "(over all (alive))" + ("" if i == 0 else " (at start (c%d))" % (i - 1))
        actions.append("(:durative-action s%d :parameters () :duration (= ?duration %s)"
                       " :condition (and %s) :effect (at end (c%d)))" % (i, d, cond, i))
    for j in range(spare):
        i = rng.randint(1, steps - 1)
        actions.append("(:durative-action x%d :parameters () :duration (= ?duration %s)"
                       " :condition (over all (alive)) :effect (and (at end (c%d))"
                       " (at start (not (c%d)))))" % (j, d, i, i - 1))
    init = ["(alive)", "(at %s (not (alive)))" % round(deadline_at, 3)]
    return preds, actions, init, ["(c%d)" % (steps - 1)]


def write(folder, name, made):
    preds, actions, init, goals = made
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "domain.pddl"), "w") as out:
        out.write("(define (domain %s)\n  (:requirements :durative-actions :negative-preconditions)\n  (:predicates %s)\n  %s)\n"
                  % (name, " ".join(preds), "\n  ".join(actions)))
    with open(os.path.join(folder, "problem.pddl"), "w") as out:
        out.write("(define (problem %s1) (:domain %s)\n  (:init %s)\n  (:goal (and %s)))\n"
                  % (name, name, " ".join(init), " ".join(goals)))


def copies(src, out):
    duration = re.compile(r"\(= \?duration ([^()\s]+|\([^()]*\))\)")
    forms = {"zero": lambda m: "(= ?duration 0)",
             "range": lambda m: "(and (>= ?duration 0) (<= ?duration %s))" % m.group(1)}
    for sub in sorted(os.listdir(src)):
        domain = os.path.join(src, sub, "domain.pddl")
        if not os.path.exists(domain):
            continue
        for kind, form in forms.items():
            folder = os.path.join(out, "%s-%s" % (sub, kind))
            os.makedirs(folder, exist_ok=True)
            with open(domain) as text, open(os.path.join(folder, "domain.pddl"), "w") as copy:
                copy.write(duration.sub(form, text.read()))
            with open(os.path.join(src, sub, "problem.pddl")) as text, \
                    open(os.path.join(folder, "problem.pddl"), "w") as copy:
                copy.write(text.read())


def main():
    if sys.argv[1] == "copies":
        copies(sys.argv[2], sys.argv[3])
        return
    out, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    for s in range(first, first + count):
        for name, family in (("wider", wider), ("deadline", deadline)):
            write(os.path.join(out, "%s-%04d" % (name, s)), name, family(random.Random(s)))


if __name__ == "__main__":
    main()
