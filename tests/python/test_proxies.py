"""Pointer objects, proxies and their ownership of handle records."""
import textwrap

import pytest

import rivoded
import _rivoded as m
from conftest import run_python


def pointer_of(proxy):
    return proxy.this


def test_result_proxy_owns_its_record(env):
    assert type(env) is rivoded.dravo_env
    assert pointer_of(env).own() is True
    assert int(m.dravo_env_repr_get(env)) != 0


def test_explicit_delete_destroys_once_and_later_use_fails(module):
    env = m.dravo_env_new()
    assert m.delete_dravo_env(env) is None
    assert pointer_of(env).own() is False
    assert m.delete_dravo_env(env) is None  # second delete: nothing to do
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_env_is_error'"):
        m.dravo_env_is_error(env)
    with pytest.raises(ValueError, match="invalid null reference in method 'dravo_env_repr_get'"):
        m.dravo_env_repr_get(env)
    del env  # collecting it destroys nothing again


def test_disowned_proxy_is_not_destroyed_by_delete(module):
    env = m.dravo_env_new()
    keeper = m.dravo_env_new()
    m.dravo_env_repr_set(keeper, m.dravo_env_repr_get(env))  # two records, one environment
    pointer_of(env).disown()
    m.delete_dravo_env(env)  # not owning: neither destroys nor frees
    assert m.dravo_env_set_float_option(env, "weight", 0.5) == 0
    pointer_of(env).acquire()
    m.delete_dravo_env(env)
    pointer_of(keeper).disown()  # its environment is gone


def test_own_reports_and_sets_the_flag(module):
    env = m.dravo_env_new()
    this = pointer_of(env)
    assert this.own(False) is True
    assert this.own() is False
    this.own(True)
    m.delete_dravo_env(env)


def test_none_for_deleters_and_accessors():
    for kind in rivoded.HANDLE_KINDS:
        assert getattr(m, "delete_" + kind)(None) is None
        with pytest.raises(ValueError, match=f"in method '{kind}_repr_get', argument 1 of type '{kind} \\*'"):
            getattr(m, kind + "_repr_get")(None)
        assert getattr(m, kind + "_repr_set")(None, None) is None


def test_deleters_refuse_other_kinds():
    with pytest.raises(TypeError) as raised:
        m.delete_dravo_env(rivoded.dravo_problem())
    assert str(raised.value) == "in method 'delete_dravo_env', argument 1 of type 'dravo_env *'"
    with pytest.raises(TypeError) as raised:
        m.dravo_ttplan_repr_set(rivoded.dravo_ttplan(), 3)
    assert str(raised.value) == "in method 'dravo_ttplan_repr_set', argument 2 of type 'void *'"


def test_empty_handles_of_every_kind():
    for kind in rivoded.HANDLE_KINDS:
        bare = getattr(m, "new_" + kind)()
        assert type(bare).__name__ == "SwigPyObject" and bare.own()
        proxy = getattr(rivoded, kind)()
        assert getattr(m, kind + "_repr_get")(proxy) is None
        is_error = getattr(m, kind + "_is_error", None)
        if is_error is not None:
            assert is_error(proxy) == 1
        del proxy, bare  # destroying an error object does nothing


def test_repr_set_takes_the_address_and_the_ownership(module):
    env = m.dravo_env_new()
    copy = rivoded.dravo_env()
    address = m.dravo_env_repr_get(env)
    m.dravo_env_repr_set(copy, address)
    assert int(m.dravo_env_repr_get(copy)) == int(address)
    assert m.dravo_env_is_error(copy) == 0
    m.dravo_env_repr_set(copy, None)
    assert m.dravo_env_is_error(copy) == 1
    m.delete_dravo_env(env)


def test_swiginit_chains_a_second_pointer_object():
    proxy = rivoded.dravo_env()
    first = proxy.this
    m.dravo_env_swiginit(proxy, m.new_dravo_problem())
    assert proxy.this is first
    assert "dravo_problem" in repr(first.next())
    assert m.dravo_problem_is_error(proxy) == 1  # the chained kind serves too
    with pytest.raises(TypeError, match="Attempt to append a non SwigPyObject"):
        m.dravo_env_swiginit(proxy, 5)


def test_registration_forms():
    class Other:
        __swig_destroy__ = m.delete_dravo_env
    try:
        assert m.dravo_env_swigregister((Other,)) is None
        env = m.dravo_env_new()
        assert type(env) is Other
        m.delete_dravo_env(env)
    finally:
        m.dravo_env_swigregister(rivoded.dravo_env)
    assert type(m.dravo_env_new()) is rivoded.dravo_env


def test_pointer_object_methods():
    pointer = m.new_dravo_env()
    other = m.new_dravo_env()
    assert pointer == pointer and pointer != other
    assert pointer.next() is None
    pointer.append(other)
    assert pointer.next() is other
    with pytest.raises(TypeError, match="Attempt to append a non SwigPyObject"):
        pointer.append(3)
    assert m.SWIG_PyInstanceMethod_New(len) is not None


def test_collecting_an_unregistered_owning_pointer_writes_a_notice():
    result = run_python(textwrap.dedent("""
        import _rivoded
        handle = _rivoded.new_dravo_problem()
        del handle
    """))
    assert result.returncode == 0, result.stderr
    assert "dravo_problem *" in result.stdout


def test_exit_without_clean_up_in_any_order():
    # Objects held in module globals, cycles and containers are collected in
    # no particular order at exit; environments may go first.
    result = run_python(textwrap.dedent("""
        import gc, rivoded, _rivoded
        envs = [_rivoded.dravo_env_new() for _ in range(3)]
        class Holder: pass
        holder = Holder(); holder.self = holder; holder.env = envs[0]
        empties = [getattr(rivoded, kind)() for kind in rivoded.HANDLE_KINDS]
        _rivoded.dravo_env_set_float_option(envs[1], "weight", 0.1)
        later = _rivoded.dravo_env_new()
        del envs[2]
    """))
    assert result.returncode == 0, result.stderr
    assert result.stderr == "" and result.stdout == ""


def test_a_python_destroy_function_gets_a_non_owning_pointer_object():
    # Run apart: calling a Python function as if it were a C function of the
    # module would end the interpreter.
    result = run_python(textwrap.dedent("""
        import _rivoded
        class Quiet:
            __swig_destroy__ = lambda pointer: print("destroy", type(pointer).__name__,
                                                     pointer.own(), int(pointer))
        class Failing:
            def __swig_destroy__(pointer):
                raise RuntimeError("refused")
        env = _rivoded.dravo_env_new()
        _rivoded.dravo_problem_swigregister(Quiet)
        problem = _rivoded._dravo_problem_new(env, [], 0, [], 0, [], 0, [], 0, [], 0, [], 0)
        print("made", type(problem).__name__, problem.this.own(), int(problem.this))
        del problem
        _rivoded.dravo_problem_swigregister(Failing)
        problem = _rivoded._dravo_problem_new(env, [], 0, [], 0, [], 0, [], 0, [], 0, [], 0)
        del problem
        print("alive")
    """))
    assert result.returncode == 0, result.stderr
    made, destroyed, alive = result.stdout.splitlines()
    address = made.split()[-1]
    assert made == f"made Quiet True {address}"
    assert destroyed == f"destroy SwigPyObject False {address}"
    assert alive == "alive"
    assert "RuntimeError: refused" in result.stderr  # reported, not raised
