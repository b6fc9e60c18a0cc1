"""Generated PDDL problems for the classical planners' tests: durative
blocksworld, gripper and a small logistics without subtypes, plus the robots
fixture and small variants."""

ROBOTS_DOMAIN = """(define (domain robots) (:requirements :strips :typing :durative-actions) (:types loc)
 (:predicates (robot-at ?l - loc) (conn ?a ?b - loc))
 (:durative-action move :parameters (?a ?b - loc) :duration (= ?duration 2)
  :condition (and (at start (robot-at ?a)) (at start (conn ?a ?b)))
  :effect (and (at start (not (robot-at ?a))) (at end (robot-at ?b)))))
"""

ROBOTS_PROBLEM = """(define (problem p1) (:domain robots) (:objects l1 l2 l3 - loc)
 (:init (robot-at l1) (conn l1 l2) {more}) (:goal (robot-at {goal})))
"""


def robots(more="(conn l2 l3)", goal="l3"):
    return ROBOTS_DOMAIN, ROBOTS_PROBLEM.format(more=more, goal=goal)


def durative(name, parameters, conditions, effects):
    return (f" (:durative-action {name} :parameters ({parameters}) :duration (= ?duration 1)\n"
            f"  :condition (and {' '.join(f'(at start {c})' for c in conditions)})\n"
            f"  :effect (and {' '.join(effects)}))\n")


LAMPS = ("(define (domain lamps) (:requirements :strips :durative-actions)"
         " (:predicates (lamp-a) (lamp-b))\n"
         + durative("switch-a", "", ["(not (lamp-a))"], ["(at end (lamp-a))"])
         + durative("switch-b", "", ["(not (lamp-b))"], ["(at end (lamp-b))"]) + ")\n",
         "(define (problem lamps1) (:domain lamps) (:init) (:goal (and (lamp-a) (lamp-b))))\n")

MARKS = ("(define (domain marks) (:requirements :strips :typing :durative-actions) (:types spot)"
         " (:predicates (marked ?s - spot))\n"
         + durative("mark", "?s - spot", ["(not (marked ?s))"], ["(at end (marked ?s))"]) + ")\n",
         "(define (problem marks1) (:domain marks) (:objects s1 s2 - spot) (:init)"
         " (:goal (and (marked s1) (marked s2))))\n")


def blocksworld(n):
    domain = ("(define (domain blocks) (:requirements :strips :typing :durative-actions)"
              " (:types block)\n (:predicates (on ?x ?y - block) (ontable ?x - block)"
              " (clear ?x - block) (holding ?x - block) (handempty))\n"
              + durative("pick-up", "?x - block", ["(clear ?x)", "(ontable ?x)", "(handempty)"],
                         ["(at start (not (ontable ?x)))", "(at start (not (clear ?x)))",
                          "(at start (not (handempty)))", "(at end (holding ?x))"])
              + durative("put-down", "?x - block", ["(holding ?x)"],
                         ["(at start (not (holding ?x)))", "(at end (clear ?x))",
                          "(at end (handempty))", "(at end (ontable ?x))"])
              + durative("stack", "?x ?y - block", ["(holding ?x)", "(clear ?y)"],
                         ["(at start (not (holding ?x)))", "(at start (not (clear ?y)))",
                          "(at end (clear ?x))", "(at end (handempty))", "(at end (on ?x ?y))"])
              + durative("unstack", "?x ?y - block", ["(on ?x ?y)", "(clear ?x)", "(handempty)"],
                         ["(at start (holding ?x))", "(at start (clear ?y))",
                          "(at start (not (clear ?x)))", "(at start (not (handempty)))",
                          "(at start (not (on ?x ?y)))"])
              + ")\n")
    blocks = [f"b{i}" for i in range(n)]
    init = ["(handempty)", f"(clear {blocks[0]})", f"(ontable {blocks[-1]})"]
    init += [f"(on {blocks[i]} {blocks[i + 1]})" for i in range(n - 1)]
    goal = [f"(ontable {blocks[0]})"] + [f"(on {blocks[i]} {blocks[i - 1]})" for i in range(1, n)]
    problem = (f"(define (problem bw{n}) (:domain blocks) (:objects {' '.join(blocks)} - block)\n"
               f" (:init {' '.join(init)}) (:goal (and {' '.join(goal)})))\n")
    return domain, problem


def gripper(n):
    domain = ("(define (domain gripper) (:requirements :strips :typing :durative-actions)"
              " (:types room ball gripper)\n (:predicates (at-robby ?r - room)"
              " (at-ball ?b - ball ?r - room) (free ?g - gripper) (carry ?b - ball ?g - gripper))\n"
              + durative("move", "?from ?to - room", ["(at-robby ?from)"],
                         ["(at start (not (at-robby ?from)))", "(at end (at-robby ?to))"])
              + durative("pick", "?b - ball ?r - room ?g - gripper",
                         ["(at-ball ?b ?r)", "(at-robby ?r)", "(free ?g)"],
                         ["(at start (not (at-ball ?b ?r)))", "(at start (not (free ?g)))",
                          "(at end (carry ?b ?g))"])
              + durative("drop", "?b - ball ?r - room ?g - gripper",
                         ["(carry ?b ?g)", "(at-robby ?r)"],
                         ["(at start (not (carry ?b ?g)))", "(at end (at-ball ?b ?r))",
                          "(at end (free ?g))"])
              + ")\n")
    balls = [f"ball{i}" for i in range(n)]
    problem = (f"(define (problem gripper{n}) (:domain gripper)\n"
               f" (:objects rooma roomb - room left right - gripper {' '.join(balls)} - ball)\n"
               f" (:init (at-robby rooma) (free left) (free right) "
               f"{' '.join(f'(at-ball {b} rooma)' for b in balls)})\n"
               f" (:goal (and {' '.join(f'(at-ball {b} roomb)' for b in balls)})))\n")
    return domain, problem


def logistics():
    domain = ("(define (domain logistics) (:requirements :strips :typing :durative-actions)"
              " (:types package truck place)\n (:predicates (pkg-at ?p - package ?l - place)"
              " (truck-at ?t - truck ?l - place) (in ?p - package ?t - truck) (road ?a ?b - place))\n"
              + durative("drive", "?t - truck ?a ?b - place", ["(truck-at ?t ?a)", "(road ?a ?b)"],
                         ["(at start (not (truck-at ?t ?a)))", "(at end (truck-at ?t ?b))"])
              + durative("load", "?p - package ?t - truck ?l - place",
                         ["(pkg-at ?p ?l)", "(truck-at ?t ?l)"],
                         ["(at start (not (pkg-at ?p ?l)))", "(at end (in ?p ?t))"])
              + durative("unload", "?p - package ?t - truck ?l - place",
                         ["(in ?p ?t)", "(truck-at ?t ?l)"],
                         ["(at start (not (in ?p ?t)))", "(at end (pkg-at ?p ?l))"])
              + ")\n")
    problem = ("(define (problem log1) (:domain logistics)\n"
               " (:objects p1 p2 - package t1 - truck depot shop market - place)\n"
               " (:init (truck-at t1 depot) (pkg-at p1 depot) (pkg-at p2 shop)"
               " (road depot shop) (road shop depot) (road shop market) (road market shop))\n"
               " (:goal (and (pkg-at p1 market) (pkg-at p2 depot))))\n")
    return domain, problem
