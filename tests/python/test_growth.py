"""Failing calls leave nothing behind: texts, arrays, messages and
exceptions are all released."""
import sys

import pytest

import rivoded
import _rivoded as m
import _rivoded_probe as probe
from conftest import heap_in_use

CALLS = 100_000


def failing_calls(env):
    def c_failure():
        with pytest.raises(rivoded.DravoError):
            m.dravo_env_set_integer_option(env, "weight", 1)

    def conversion_failure():
        with pytest.raises(TypeError):
            m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd", "hff", 3], 3)

    def count_failure():
        with pytest.raises(ValueError):
            m._dravo_env_set_vector_string_option(env, "ftp-heuristic", ["hadd"], 2)

    def sequence_failure():
        with pytest.raises(TypeError):
            probe.dravo_probe_count_exprs([rivoded.dravo_expr(), 1], 2)

    def callable_failure():
        with pytest.raises(ZeroDivisionError):
            probe.py_dravo_probe_heuristic(lambda state, interpretation: 1 / 0, 2)

    return (c_failure, conversion_failure, count_failure, sequence_failure, callable_failure)


@pytest.mark.parametrize("index", range(5))
def test_failing_calls_do_not_grow_the_process(env, index):
    call = failing_calls(env)[index]
    for _ in range(1000):
        call()
    heap_before, blocks_before = heap_in_use(), sys.getallocatedblocks()
    for _ in range(CALLS):
        call()
    heap_growth = heap_in_use() - heap_before
    block_growth = sys.getallocatedblocks() - blocks_before
    # One leaked byte per call would show as 100 kB.
    assert heap_growth < 64 * 1024, heap_growth
    assert block_growth < 1000, block_growth
