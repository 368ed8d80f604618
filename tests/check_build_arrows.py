#!/usr/bin/python3
"""Compares the arrows docs/architecture.md draws with the build's links.

Usage: check_build_arrows.py <build>/link-graph.txt docs/architecture.md
                             [<build>/target-files.txt <source root>]

link-graph.txt (written by the top-level CMakeLists.txt at configure time)
holds each program target's direct links to other program targets. The
document's block fenced as ```build-arrows holds lines "from -> to, to", with
the names of the targets less their "kt41_" prefix. It draws only the arrows
that no longer path implies (the transitive reduction), so that it stays
readable; a link the build adds that no drawn path covers, or an arrow whose
link is gone, fails the check, and the block the build implies is printed to
paste in its place.

With the target files and the source root it also checks the front ends'
includes against their own links (check_front_end_includes.py).
"""

import re
import sys


def short(name):
    return name[len("kt41_"):] if name.startswith("kt41_") else name


def read_links(path):
    graph = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if ":" not in line:
                continue
            target, links = line.split(":", 1)
            graph[short(target.strip())] = {short(l) for l in links.split()}
    for links in list(graph.values()):
        for link in links:
            graph.setdefault(link, set())
    return graph


def reachable(graph, start, skip_edge=None):
    seen, stack = set(), [start]
    while stack:
        node = stack.pop()
        for nxt in graph.get(node, ()):
            if (node, nxt) == skip_edge or nxt in seen:
                continue
            seen.add(nxt)
            stack.append(nxt)
    return seen


def reduction(graph):
    arrows = set()
    for node, links in graph.items():
        for link in links:
            if link not in reachable(graph, node, skip_edge=(node, link)):
                arrows.add((node, link))
    return arrows


def read_drawn(path):
    text = open(path, encoding="utf-8").read()
    block = re.search(r"^```build-arrows\n(.*?)^```", text, re.S | re.M)
    if not block:
        sys.exit(f"{path}: no ```build-arrows block")
    arrows, order = set(), []
    for line in block.group(1).splitlines():
        if "->" not in line:
            continue
        source, targets = (part.strip() for part in line.split("->", 1))
        order.append(source)
        for target in targets.split(","):
            arrows.add((source, target.strip()))
    return arrows, order


def block_of(arrows, order):
    def place(source):
        return (order.index(source), "") if source in order else (len(order), source)

    sources = sorted({s for s, _ in arrows}, key=place)
    width = max(len(s) for s in sources)
    lines = []
    for source in sources:
        targets = sorted(t for s, t in arrows if s == source)
        lines.append(f"{source.ljust(width)} -> {', '.join(targets)}")
    return "\n".join(lines)


def main():
    includes_fail = 0
    if len(sys.argv) > 4:
        import check_front_end_includes
        includes_fail = check_front_end_includes.check(sys.argv[1], sys.argv[3], sys.argv[4])
    graph = read_links(sys.argv[1])
    built = reduction(graph)
    drawn, order = read_drawn(sys.argv[2])
    if built == drawn:
        return includes_fail
    for source, target in sorted(built - drawn):
        print(f"the build links {source} -> {target}, the document does not draw it")
    for source, target in sorted(drawn - built):
        print(f"the document draws {source} -> {target}, which the build does not link "
              "or which another drawn path already implies")
    print("\nThe block the build implies:\n```build-arrows\n" + block_of(built, order) + "\n```")
    return 1


if __name__ == "__main__":
    sys.exit(main())
