#!/usr/bin/env python3
"""Checks that a library links none of some others, directly or through any dependency.

Usage: check_closure.py BUILD_DIR/layers.json TARGET FORBIDDEN...

Reads the map that write_layer_map (cmake/Modules.cmake) writes and follows
every link of TARGET, private ones too (a static library's private
dependencies are still linked into whatever uses it). Prints the chain to
each forbidden target it reaches and exits 1; exits 0 when it reaches none.
"""

import json
import re
import sys


def linked(entry):
    match = re.fullmatch(r"\$<LINK_ONLY:([^<>]+)>", entry)
    return match.group(1) if match else entry


def main(argv):
    if len(argv) < 4:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        targets = json.load(f)["targets"]
    start, forbidden = argv[2], set(argv[3:])
    if start not in targets:
        sys.exit(f"check_closure: no target {start} in {argv[1]}")
    chains = {start: [start]}
    queue = [start]
    while queue:
        name = queue.pop(0)
        t = targets.get(name)
        if not t:
            continue
        for entry in t["links"] + t["interface"]:
            dep = linked(entry)
            if dep in targets and dep not in chains:
                chains[dep] = chains[name] + [dep]
                queue.append(dep)
    reached = sorted(forbidden & chains.keys())
    for name in reached:
        print(f"{start} links {name}: {' -> '.join(chains[name])}")
    if not reached:
        print(f"check_closure: {start} links {len(chains) - 1} project libraries, none of "
              f"{', '.join(sorted(forbidden))}")
    return 1 if reached else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
