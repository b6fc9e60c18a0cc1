#!/usr/bin/env python3
"""Adjusts the wrapper that SWIG generated to the module's method table.

SWIG's fast proxy mode adds two helper entries to the front of the method
table, SWIG_PyInstanceMethod_New and SWIG_PyStaticMethod_New. The companion
package uses the first; the module has no static methods, so the second entry
is dropped. The build fails when the wrapper does not look as expected, so a
change of SWIG cannot go unnoticed.

Usage: fix_method_table.py GENERATED_WRAPPER OUTPUT_WRAPPER
"""
import re
import sys

INSTANCE_ENTRY = '{ "SWIG_PyInstanceMethod_New", SWIG_PyInstanceMethod_New, METH_O, NULL},'
STATIC_ENTRY = re.compile(r'^\s*\{ "SWIG_PyStaticMethod_New", SWIG_PyStaticMethod_New, METH_O, NULL\},\n',
                          re.MULTILINE)
TABLE_START = re.compile(r'static PyMethodDef SwigMethods\[\] = \{\n\s*(.*)\n')


def main(source, target):
    with open(source, encoding="utf-8") as stream:
        text = stream.read()
    table = TABLE_START.search(text)
    if table is None or table.group(1).strip() != INSTANCE_ENTRY:
        sys.exit(f"{source}: the method table does not start with SWIG_PyInstanceMethod_New")
    text, removed = STATIC_ENTRY.subn("", text)
    if removed == 0:
        sys.exit(f"{source}: no SWIG_PyStaticMethod_New entry to remove")
    with open(target, "w", encoding="utf-8") as stream:
        stream.write(text)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
