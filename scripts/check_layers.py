#!/usr/bin/env python3
"""Reads every #include "..." of the tree and fails on one that breaks the layering the README states.

The layers are the lines of the code block under "**Layers.**" in README.md, top layer first; each line
names its folders ("editor/ satcodx/ ..."). The rules:
  1. A file may include from its own layer and the layers below it, never from a layer above.
  2. A header named *_internal.h is private to its folder: only files of that folder (and its tests/) include it.
  3. Nothing outside a tests/ folder includes from a tests/ folder.
Usage: check_layers.py [SOURCE_DIR]
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".c")
SKIPPED_DIRS = {".git", "build", "run", "node_modules", "__pycache__"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_layers(root):
    """[(rank, folder)], rank 0 the top layer, from the README's layer block."""
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        text = f.read()
    start = text.find("**Layers.**")
    if start < 0:
        sys.exit("check_layers: README.md has no **Layers.** paragraph")
    block = re.search(r"```[^\n]*\n(.*?)```", text[start:], re.DOTALL)
    if not block:
        sys.exit("check_layers: no code block under **Layers.** in README.md")
    layers = []
    rank = 0
    for line in block.group(1).splitlines():
        if not line.strip() or line[0].isspace():
            continue  # a line that goes on describing the layer above
        folders = []
        for word in line.split():
            if not re.fullmatch(r"[a-z][a-z0-9_]*(/[a-z0-9_]+)*/", word):
                break
            folders.append(word.rstrip("/"))
        if folders:
            layers.extend((rank, folder) for folder in folders)
            rank += 1
    if not layers:
        sys.exit("check_layers: the layer block of README.md names no folders")
    return layers


def folder_of(path, layers):
    """The layer folder a repository path belongs to (the longest that holds it), or None."""
    best = None
    for rank, folder in layers:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[1]):
                best = (rank, folder)
    return best


def in_tests(path):
    return "tests" in path.split("/")[:-1]


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers = read_layers(root)
    files = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIPPED_DIRS and not d.startswith("."))
        for name in sorted(filenames):
            if name.endswith(SOURCE_SUFFIXES):
                files.append(os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/"))
    problems = []
    checked = 0
    for source in files:
        own = folder_of(source, layers)
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for match in INCLUDE.finditer(text):
            included = match.group(1)
            line = text.count("\n", 0, match.start()) + 1
            beside = os.path.normpath(os.path.join(os.path.dirname(source), included)).replace(os.sep, "/")
            if os.path.isfile(os.path.join(root, beside)) and ("/" not in included or included.startswith(".")):
                target = beside
            elif os.path.isfile(os.path.join(root, included)):
                target = os.path.normpath(included).replace(os.sep, "/")
            else:
                continue  # a system or generated header
            checked += 1
            where = f"{source}:{line}: includes {target}"
            theirs = folder_of(target, layers)
            if own and theirs and theirs[0] < own[0]:
                problems.append(f"{where}: {theirs[1]}/ lies in a layer above {own[1]}/")
            if target.endswith("_internal.h") and (theirs is None or own is None or theirs[1] != own[1]):
                problems.append(f"{where}: a header private to {theirs[1] if theirs else 'its folder'}/")
            if in_tests(target) and not in_tests(source):
                problems.append(f"{where}: only tests include from a tests/ folder")
    for p in problems:
        print(p)
    print(f"check_layers: {len(files)} files, {checked} includes of the tree, {len(problems)} problem(s); "
          f"layers: " + " | ".join(" ".join(f for r, f in layers if r == k) for k in sorted({r for r, _ in layers})))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
