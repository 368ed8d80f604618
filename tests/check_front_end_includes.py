#!/usr/bin/python3
"""Checks what the front ends include against what they link.

Usage: check_front_end_includes.py <build>/link-graph.txt <build>/target-files.txt <source root>

A header of another folder is included as "folder/Name.h". In a front-end
folder (app, pages, dialogs, cli) every such include must name a folder whose
target the including file's own target links directly: a target reached only
through another's public link (service -> history, device -> driver_api) may
not be used, so a page that opens the store or catches the driver's errors
itself shows up here. Pages, dialogs and the command line's library never
include the driver or the history at all: they reach the line and the store
through the service layer; only the programs' composition roots (the
executables' main.cpp, and the start-up code of app) build the driver and the
store.
"""

import os
import re
import sys

FRONT_ENDS = ("src/app", "src/pages", "src/dialogs", "src/cli")
# Folders that the libraries of these front ends may never include.
THROUGH_SERVICE_ONLY = {"kt41_pages": ("driver", "history"),
                        "kt41_dialogs": ("driver", "history"),
                        "kt41_cli": ("driver", "history")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def read_links(path):
    links = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if ":" in line:
                target, rest = line.split(":", 1)
                links[target.strip()] = set(rest.split())
    return links


def read_targets(path):
    targets = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line:
                name, kind, folder, sources = line.split("|", 3)
                targets.append((name, kind, folder, sources.split()))
    return targets


def check(link_graph, target_files, root):
    """Prints each include that breaks the rule; 1 when there is one, else 0."""
    links = read_links(link_graph)
    targets = read_targets(target_files)
    by_folder = {}
    for name, kind, folder, _ in targets:
        by_folder.setdefault(os.path.basename(folder), set()).add(name)
    owner = {}  # a source's path below root -> the target that compiles it
    library = {}  # a folder -> its library target, which owns its headers
    for name, kind, folder, sources in targets:
        if kind in ("STATIC_LIBRARY", "SHARED_LIBRARY"):
            library[folder] = name
        for source in sources:
            owner[os.path.normpath(os.path.join(folder, source))] = name
    failures = []
    for folder in FRONT_ENDS:
        if folder not in library:
            continue  # not built (the GUI is off)
        own = os.path.basename(folder)
        for entry in sorted(os.listdir(os.path.join(root, folder))):
            if not entry.endswith((".cpp", ".h")):
                continue
            path = os.path.join(folder, entry)
            target = owner.get(os.path.normpath(path), library[folder])
            text = open(os.path.join(root, path), encoding="utf-8").read()
            for included in INCLUDE.findall(text):
                if included == own:
                    continue
                if included in THROUGH_SERVICE_ONLY.get(target, ()):
                    failures.append(f"{path}: includes {included}/ (only through the service layer)")
                elif not by_folder.get(included, set()) & links.get(target, set()):
                    failures.append(f"{path}: includes {included}/, which {target} does not link")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(check(sys.argv[1], sys.argv[2], sys.argv[3]))
