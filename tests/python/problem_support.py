"""The small problem of the C test, built from Python entry by entry, and
helpers to walk iterations."""
import _rivoded as m


def walk(iterator, next_function, is_error):
    """The elements of an iteration until its end (an error-object proxy)."""
    elements = []
    while True:
        element = next_function(iterator)
        if is_error(element):
            return elements
        elements.append(element)


def at_point(env, anchor, e):
    return m.dravo_expr_make_temporal_expression(env, m.dravo_expr_make_point_interval(env, anchor), e)


def build_problem(env):
    """Robots and locations: move(from, to) and charge(), at(l) and level,
    the constant distance(a, b). Returns the problem and the parts a test
    may want to look at; the caller keeps them alive with the environment."""
    parts = {}
    robot = m.dravo_user_type_new(env, "Robot")
    location = m.dravo_user_type_new(env, "Location")
    boolean = m.dravo_boolean_type(env)
    level_type = m.dravo_integer_type_lub(env, 0, 100)
    r1 = m.dravo_instance_new(env, "r1", robot)
    l1 = m.dravo_instance_new(env, "l1", location)
    l2 = m.dravo_instance_new(env, "l2", location)

    at = m._dravo_fluent_new(env, "at", boolean, [], 0, [m.dravo_parameter_new("l", location)], 1)
    level = m._dravo_fluent_new(env, "level", level_type, [], 0, [], 0)
    l1_ref = m.dravo_expr_make_instance_reference(env, l1)
    l2_ref = m.dravo_expr_make_instance_reference(env, l2)
    distances = m.dravo_function_value_new_default_value(m.dravo_expr_make_integer_constant(env, 1))
    m._dravo_function_value_add_assignment(distances, [l1_ref, l2_ref], 2,
                                           m.dravo_expr_make_integer_constant(env, 3))
    distance = m._dravo_constant_new(
        env, "distance", m.dravo_integer_type(env), [], 0,
        [m.dravo_parameter_new("a", location), m.dravo_parameter_new("b", location)], 2, distances)

    start = m.dravo_expr_make_start_anchor(env)
    end = m.dravo_expr_make_end_anchor(env)
    move_from = m.dravo_parameter_new("from", location)
    move_to = m.dravo_parameter_new("to", location)
    at_from = m._dravo_expr_make_fluent_reference(
        env, at, [m.dravo_expr_make_parameter_reference(env, move_from)], 1)
    at_to = m._dravo_expr_make_fluent_reference(
        env, at, [m.dravo_expr_make_parameter_reference(env, move_to)], 1)
    move_body = [
        m.dravo_expr_make_assign(env, m.dravo_expr_make_duration_anchor(env),
                                 m.dravo_expr_make_integer_constant(env, 5)),
        at_point(env, start, at_from),
        at_point(env, start, m.dravo_expr_make_assign(env, at_from, m.dravo_expr_make_false(env))),
        at_point(env, end, m.dravo_expr_make_assign(env, at_to, m.dravo_expr_make_true(env))),
    ]
    move = m._dravo_action_new(env, "move", [], 0, [move_from, move_to], 2, move_body, 4, [], 0)

    level_ref = m._dravo_expr_make_fluent_reference(env, level)
    charge_body = [
        at_point(env, end, m.dravo_expr_make_assign(env, level_ref,
                                                    m.dravo_expr_make_integer_constant(env, 100))),
        at_point(env, start, m.dravo_expr_make_lt(env, level_ref,
                                                  m.dravo_expr_make_integer_constant(env, 100))),
    ]
    charge = m._dravo_action_new(env, "charge", [], 0, [], 0, charge_body, 2, [], 0)

    statements = [
        at_point(env, start, m.dravo_expr_make_assign(
            env, m._dravo_expr_make_fluent_reference(env, at, [l1_ref], 1), m.dravo_expr_make_true(env))),
        at_point(env, start, m.dravo_expr_make_assign(
            env, level_ref, m.dravo_expr_make_integer_constant(env, 20))),
        at_point(env, end, m._dravo_expr_make_fluent_reference(env, at, [l2_ref], 1)),
    ]
    problem = m._dravo_problem_new(env, [move, charge], 2, [at, level], 2, [distance], 1,
                                   [r1, l1, l2], 3, [robot, location], 2, statements, 3)
    parts.update(robot=robot, location=location, level_type=level_type, r1=r1, l1=l1, l2=l2, at=at,
                 level=level, distance=distance, distances=distances, move=move, charge=charge,
                 move_from=move_from, move_to=move_to, statements=statements, move_body=move_body)
    return problem, parts
