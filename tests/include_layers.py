#!/usr/bin/env python3
"""Checks the layers of the sources against their #include "..." lines.

Every .h and .cpp under the layer folders belongs to the first layer in
LAYERS whose pattern matches its path. A file may include headers of its own
layer and of every layer listed above it, except those its layer is denied in
DENIED. Units (a .h with its .cpp) must not include each other in a cycle.

Usage: include_layers.py [ROOT]   (ROOT defaults to this repository)
Prints every violation and exits with status 1 when there is any.
"""
import re
import sys
from pathlib import Path

# (layer, patterns): first matching pattern wins; "*" stays within a folder,
# "**" crosses folders. Lower layers come first.
LAYERS = [
    # written by the build from the project's version (CMakeLists.txt)
    ("version", ["kivo_version.h"]),
    ("console", ["console/**"]),
    ("core", ["engine/vocabulary.*", "engine/learner.*", "engine/reply.*", "engine/kept_vocabulary.*"]),
    ("storage", ["storage/**"]),
    ("state", ["engine/conversation_state.h", "engine/conversation_events.h", "engine/program_end.h"]),
    ("shell", ["shell/**"]),
    ("program", ["engine/**"]),
    ("frontends", ["frontends/**"]),
]
# Layers listed above a layer that it still may not include.
DENIED = {"frontends": {"shell"}}

FOLDERS = ["console", "engine", "storage", "shell", "frontends"]
SOURCE_SUFFIXES = {".h", ".cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def pattern_regex(pattern):
    parts = re.split(r"(\*\*|\*)", pattern)
    return re.compile("".join({"**": ".*", "*": "[^/]*"}.get(p, re.escape(p)) for p in parts))


MATCHERS = [(name, [pattern_regex(p) for p in patterns]) for name, patterns in LAYERS]
RANK = {name: rank for rank, (name, _) in enumerate(LAYERS)}


def layer_of(path):
    for name, regexes in MATCHERS:
        if any(r.fullmatch(path) for r in regexes):
            return name
    return None


def may_include(layer, other):
    return RANK[other] <= RANK[layer] and other not in DENIED.get(layer, set())


def read_includes(root):
    """{file: [included path, ...]}, paths relative to root. A quoted include
    is looked up beside the including file first, as the compiler does."""
    includes = {}
    for folder in FOLDERS:
        for file in sorted((root / folder).rglob("*")):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            names = INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace"))
            beside = [file.parent / name for name in names]
            includes[file.relative_to(root).as_posix()] = [
                b.resolve().relative_to(root.resolve()).as_posix() if b.is_file() else name
                for name, b in zip(names, beside)]
    return includes


def layer_violations(includes):
    found = []
    for file, included in includes.items():
        layer = layer_of(file)
        if layer is None:
            found.append(f"{file}: belongs to no layer")
            continue
        for header in included:
            other = layer_of(header)
            if other is None:
                found.append(f"{file} includes {header}, which belongs to no layer")
            elif not may_include(layer, other):
                found.append(f"{file} ({layer}) includes {header} ({other})")
    return found


def unit_of(path):
    return path.rsplit(".", 1)[0]


def unit_edges(includes):
    """{unit: {included unit: (including file, included file)}}, one example
    include per pair of units."""
    edges = {}
    for file, included in includes.items():
        for header in included:
            if unit_of(header) != unit_of(file):
                edges.setdefault(unit_of(file), {}).setdefault(unit_of(header), (file, header))
    return edges


def shortest_path(edges, start, goal):
    """Units from start to goal along edges (breadth first), or None."""
    previous = {start: None}
    queue = [start]
    for unit in queue:
        for nxt in sorted(edges.get(unit, {})):
            if nxt not in previous:
                previous[nxt] = unit
                queue.append(nxt)
    if goal not in previous:
        return None
    path = [goal]
    while path[-1] != start:
        path.append(previous[path[-1]])
    return path[::-1]


def cycles(includes):
    """One shortest cycle through each unit that is on a cycle, each written
    as the chain of includes that closes it; a cycle is named once."""
    edges = unit_edges(includes)
    seen, found = set(), []
    for unit in sorted(edges):
        best = None
        for nxt in sorted(edges[unit]):
            back = shortest_path(edges, nxt, unit)
            if back and (best is None or len(back) < len(best)):
                best = back
        if best is None:
            continue
        chain = [unit] + best
        key = frozenset(zip(chain, chain[1:]))
        if key in seen:
            continue
        seen.add(key)
        hops = [edges[a][b] for a, b in zip(chain, chain[1:])]
        found.append("include cycle: " + ", ".join(f"{f} -> {h}" for f, h in hops))
    return found


def check(root):
    """Every violation under root, one line each."""
    includes = read_includes(Path(root))
    return layer_violations(includes) + cycles(includes)


def main(argv):
    root = Path(argv[1]) if len(argv) > 1 else Path(__file__).resolve().parent.parent
    problems = check(root)
    for line in problems:
        print(line)
    print(f"{len(problems)} violation(s)" if problems else "layers hold: no upward include, no include cycle")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
