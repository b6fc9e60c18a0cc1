#!/usr/bin/env python3
"""Adjusts the wrapper that SWIG generated, in two places.

- Method table: SWIG's fast proxy mode adds two helper entries to the front
  of the table, SWIG_PyInstanceMethod_New and SWIG_PyStaticMethod_New. The
  companion package uses the first; the module has no static methods, so the
  second entry is dropped.
- Binding a second pointer object to a proxy (the swiginit entries): SWIG
  releases the result of the append without testing it, which crashes when
  the object given is no pointer object; the fixed code raises the append's
  TypeError instead.

Each edit must find exactly what it expects, or the build fails: a change of
SWIG cannot go unnoticed.

Usage: fix_wrapper.py GENERATED_WRAPPER OUTPUT_WRAPPER
"""
import re
import sys

INSTANCE_ENTRY = '{ "SWIG_PyInstanceMethod_New", SWIG_PyInstanceMethod_New, METH_O, NULL},'
TABLE_START = re.compile(r"static PyMethodDef SwigMethods\[\] = \{\n\s*(.*)\n")
STATIC_ENTRY = re.compile(
    r'^\s*\{ "SWIG_PyStaticMethod_New", SWIG_PyStaticMethod_New, METH_O, NULL\},\n', re.MULTILINE)
UNCHECKED_APPEND = "      Py_DECREF(SwigPyObject_append((PyObject*) sthis, obj[1]));\n"
CHECKED_APPEND = """      PyObject *appended = SwigPyObject_append((PyObject*) sthis, obj[1]);
      if (!appended) return NULL;
      Py_DECREF(appended);
"""


def fail(path, what):
    sys.exit(f"{path}: {what}; has the SWIG version changed?")


def main(source, target):
    with open(source, encoding="utf-8") as stream:
        text = stream.read()
    table = TABLE_START.search(text)
    if table is None or table.group(1).strip() != INSTANCE_ENTRY:
        fail(source, "the method table does not start with SWIG_PyInstanceMethod_New")
    text, removed = STATIC_ENTRY.subn("", text)
    if removed == 0:
        fail(source, "no SWIG_PyStaticMethod_New entry to remove")
    if text.count(UNCHECKED_APPEND) != 1:
        fail(source, "the unchecked append of SWIG_Python_InitShadowInstance was not found")
    text = text.replace(UNCHECKED_APPEND, CHECKED_APPEND)
    with open(target, "w", encoding="utf-8") as stream:
        stream.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
