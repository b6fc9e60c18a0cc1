#!/usr/bin/env python3
"""Checks that the library's folders include one another in the order of building.

src/CMakeLists.txt lists the folders in the order they are built; a folder may
include headers only from folders listed before it, and it declares exactly
those folders in the DEPENDS of its dravo_add_component(). The one exception is
the environment in core, which roots the factories of later folders.

Prints one line per breach and exits 1 when there is any.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
SRC = ROOT / "src"
# Files allowed to include from later folders.
EXCEPTIONS = {"core/environment.hpp", "core/environment.cpp"}
SOURCE_SUFFIXES = {".cpp", ".hpp", ".h", ".c", ".y", ".l"}


def building_order():
    text = (SRC / "CMakeLists.txt").read_text()
    match = re.search(r"foreach\(folder (.*?)\)", text, re.S)
    return match.group(1).split()


def declared_dependencies(folder):
    text = (SRC / folder / "CMakeLists.txt").read_text()
    match = re.search(r"dravo_add_component\((.*?)\)", text, re.S)
    words = match.group(1).split()
    declared = words[words.index("DEPENDS") + 1:] if "DEPENDS" in words else []
    return {word[len("dravo_"):].replace("planners_", "planners/")
            for word in declared if word.startswith("dravo_")}


def included_folders(folder, folders):
    """Maps each folder that `folder` includes from to one file that does it."""
    found = {}
    pattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
    for path in sorted((SRC / folder).iterdir()):
        if path.suffix not in SOURCE_SUFFIXES:
            continue
        relative = f"{folder}/{path.name}"
        if relative in EXCEPTIONS:
            continue
        for header in pattern.findall(path.read_text(errors="replace")):
            target = next((f for f in folders if header.startswith(f + "/")), None)
            if target and target != folder:
                found.setdefault(target, relative)
    return found


def main():
    order = building_order()
    position = {folder: index for index, folder in enumerate(order)}
    breaches = []
    for folder in order:
        if not (SRC / folder / "CMakeLists.txt").exists():
            continue
        declared = declared_dependencies(folder)
        used = included_folders(folder, order)
        for target, where in sorted(used.items()):
            if position[target] > position[folder]:
                breaches.append(f"{where} includes from {target}, which is built after {folder}")
            elif target not in declared:
                breaches.append(f"{where} includes from {target}, which {folder} does not declare")
        for target in sorted(declared - used.keys()):
            breaches.append(f"{folder} declares {target} but includes nothing from it")
        for target in sorted(declared):
            if target in position and position[target] > position[folder]:
                breaches.append(f"{folder} declares {target}, which is built after it")
    for breach in breaches:
        print(breach)
    print(f"layering: {len(order)} folders, {len(breaches)} breaches")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
