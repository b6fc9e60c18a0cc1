import ctypes
import os
import signal
import subprocess
import sys

import pytest

import rivoded  # registers the proxy classes with the module
import _rivoded

# A TERM, as kill or timeout(1) sends, ends the run as Ctrl-C does: fixtures still
# remove the folders they made.
signal.signal(signal.SIGTERM, signal.default_int_handler)


@pytest.fixture
def module():
    return _rivoded


@pytest.fixture
def env():
    environment = _rivoded.dravo_env_new()
    yield environment
    _rivoded.delete_dravo_env(environment)


def last_error_message():
    """The C interface's last error message, read around the module."""
    library = ctypes.CDLL(_rivoded.__file__)
    library.dravo_get_last_error_message.restype = ctypes.c_char_p
    text = library.dravo_get_last_error_message()
    return None if text is None else text.decode("utf-8", "surrogateescape")


def heap_in_use():
    """Bytes of C heap in use: from AddressSanitizer when it is loaded (freed
    memory sits in its quarantine, so the process size says nothing), else
    from the C library's allocator."""
    process = ctypes.CDLL(None)
    try:
        allocated = process.__sanitizer_get_current_allocated_bytes
    except AttributeError:
        class MallInfo2(ctypes.Structure):
            _fields_ = [(name, ctypes.c_size_t) for name in (
                "arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                "uordblks", "fordblks", "keepcost")]
        process.mallinfo2.restype = MallInfo2
        info = process.mallinfo2()
        return info.uordblks + info.hblkhd
    allocated.restype = ctypes.c_size_t
    return allocated()


def run_python(code):
    """Runs code in a fresh interpreter with this one's environment."""
    return subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                          env=os.environ.copy(), timeout=60)
