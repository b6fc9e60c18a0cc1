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


def own_condition(condition, plain_action=False):
    """ac2 makes (pr0 ?v1) true at its start, against its own `condition`, so
    no run of it is valid; the plain action, when there, reaches the goal
    alone."""
    plain = durative("plain", "", [], ["(at end (pr1))"]) if plain_action else ""
    domain = ("(define (domain own) (:requirements :strips :typing :durative-actions"
              " :negative-preconditions) (:types ty0 ty1)\n"
              " (:predicates (pr0 ?v1 - ty1) (pr1))\n"
              " (:durative-action ac2 :parameters (?v0 - ty0 ?v1 - ty1)"
              " :duration (= ?duration 2.5)\n"
              f"  :condition {condition}\n"
              "  :effect (and (at start (pr0 ?v1)) (at start (pr1)) (at end (pr0 ?v1))))\n"
              + plain + ")\n")
    problem = ("(define (problem own1) (:domain own) (:objects a00 - ty0 b10 - ty1) (:init)"
               " (:goal (pr1)))\n")
    return domain, problem


def _tokens(text):
    return text.replace("(", " ( ").replace(")", " ) ").split()


def _tree(text):
    """The nested lists of a PDDL text, lower case."""
    stack = [[]]
    for token in _tokens(text.lower()):
        if token == "(":
            stack.append([])
        elif token == ")":
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append(token)
    return stack[0][0]


def _names(items):
    return [item for item in items if item.startswith("?")]


def _conjuncts(e):
    return e[1:] if e and e[0] == "and" else [e]


class StripsModel:
    """The classical reading of a generated durative domain and problem, for
    replaying plans by hand: every condition is a precondition, start
    effects happen before end effects, so an end effect wins over a start
    effect on the same atom. Atoms are tuples of lower-case names with
    hyphens turned into underscores, as plans print them."""

    def __init__(self, domain_text, problem_text):
        self.actions = {}
        for item in _tree(domain_text):
            if isinstance(item, list) and item and item[0] == ":durative-action":
                fields = dict(zip(item[2::2], item[3::2]))
                conditions = [c[2] for c in _conjuncts(fields[":condition"])]
                effects = _conjuncts(fields[":effect"])
                self.actions[_name(item[1])] = (_names(fields[":parameters"]), conditions, effects)
        problem = _tree(problem_text)
        sections = {part[0]: part[1:] for part in problem if isinstance(part, list)}
        self.initial = {_atom(a) for a in sections[":init"]}
        self.goal = [_atom(g) for g in _conjuncts(sections[":goal"][0])]

    def replay(self, plan_text):
        """Checks the plan step by step in id order: conditions hold, the goal
        holds at the end, and each step has among its predecessors the latest
        earlier writer of every predicate it reads or writes."""
        steps, predecessors = parse_plan(plan_text)
        state = set(self.initial)
        writers = {}  # predicate -> latest step that wrote it
        for number, (name, arguments) in enumerate(steps, start=1):
            parameters, conditions, effects = self.actions[name]
            binding = dict(zip(parameters, arguments))
            reads, writes = set(), set()
            for condition in conditions:
                positive = condition[0] != "not"
                atom = _atom(condition if positive else condition[1], binding)
                assert (atom in state) == positive, f"step {number}: {condition} fails"
                reads.add(atom[0])
            for when in ("start", "end"):
                for _, point, effect in effects:
                    if point != when:
                        continue
                    adds = effect[0] != "not"
                    atom = _atom(effect if adds else effect[1], binding)
                    (state.add if adds else state.discard)(atom)
                    writes.add(atom[0])
            for predicate in reads | writes:
                if predicate in writers:
                    assert writers[predicate] in predecessors.get(number, set()), \
                        f"step {number} does not follow step {writers[predicate]} on {predicate}"
            for predicate in writes:
                writers[predicate] = number
        missing = [g for g in self.goal if g not in state]
        assert not missing, f"goals not reached: {missing}"


def _name(text):
    return text.replace("-", "_")


def _atom(e, binding=None):
    binding = binding or {}
    return tuple(_name(binding.get(x, x)) for x in e)


def parse_plan(text):
    """The steps (action name, arguments) in id order and each step's
    predecessor ids, from a printed partial-order plan."""
    import re
    steps = {}
    predecessors = {}
    head, _, tail = text.partition("Subject to:\n")
    for number, name, arguments in re.findall(r"^ (\d+)\) action_(\S+)\((.*)\) with duration", head, re.M):
        steps[int(number)] = (name, [a.strip() for a in arguments.split(",") if a.strip()])
    for after, before in re.findall(r"^ (\d+) > (.*)$", tail, re.M):
        predecessors[int(after)] = {int(b) for b in before.split(",")}
    assert sorted(steps) == list(range(1, len(steps) + 1))
    return [steps[i] for i in sorted(steps)], predecessors
