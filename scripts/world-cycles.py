#!/usr/bin/env python3
"""Counts include cycles among the world folders of src/.

A class unit is a header and its source counted as one (src/actors/OVActor.h + .cpp, and the
OVActor*.cpp files that hold more of its body are their own units). The script prints:
  - the strongly connected components of units that span more than one folder (units that reach
    each other through includes, across folders), with their size;
  - the folder graph and any cycle in it.
Exit status 0 always: it measures, scripts/check-world-layers.sh enforces.
"""
import os
import re
import sys
from collections import defaultdict

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
WORLD = ["world", "voxel", "scene", "actors", "effects", "behaviour", "camera"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"((?:%s)/[^"]+)"' % "|".join(WORLD))


def unit_of(path):
    folder, name = path.split("/", 1)
    return folder + "/" + os.path.splitext(name)[0]


def main():
    edges = defaultdict(set)
    units = set()
    for folder in WORLD:
        d = os.path.join(ROOT, "src", folder)
        if not os.path.isdir(d):
            continue
        for name in sorted(os.listdir(d)):
            if not name.endswith((".h", ".cpp")):
                continue
            u = unit_of(folder + "/" + name)
            units.add(u)
            with open(os.path.join(d, name), encoding="utf-8", errors="replace") as f:
                for line in f:
                    m = INCLUDE.match(line)
                    if m:
                        t = unit_of(m.group(1))
                        if t != u:
                            edges[u].add(t)
    # Tarjan, iterative.
    index, low, on, stack, comps = {}, {}, set(), [], []
    counter = [0]
    for root in sorted(units):
        if root in index:
            continue
        work = [(root, iter(sorted(edges[root])))]
        index[root] = low[root] = counter[0]; counter[0] += 1
        stack.append(root); on.add(root)
        while work:
            v, it = work[-1]
            advanced = False
            for w in it:
                if w not in index:
                    index[w] = low[w] = counter[0]; counter[0] += 1
                    stack.append(w); on.add(w)
                    work.append((w, iter(sorted(edges[w]))))
                    advanced = True
                    break
                if w in on:
                    low[v] = min(low[v], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[v])
            if low[v] == index[v]:
                comp = []
                while True:
                    w = stack.pop(); on.discard(w); comp.append(w)
                    if w == v:
                        break
                comps.append(sorted(comp))
    cross = [c for c in comps if len({u.split("/")[0] for u in c}) > 1]
    total = sum(len(c) for c in cross)
    print(f"class units in the world folders: {len(units)}")
    print(f"units in cycles that cross folders: {total} in {len(cross)} component(s)")
    for c in sorted(cross, key=len, reverse=True):
        folders = sorted({u.split('/')[0] for u in c})
        print(f"  {len(c)} units across {', '.join(folders)}")
        if "-v" in sys.argv:
            for u in c:
                print(f"    {u}")
    fedges = defaultdict(set)
    for u, ts in edges.items():
        for t in ts:
            a, b = u.split("/")[0], t.split("/")[0]
            if a != b:
                fedges[a].add(b)
    print("folder includes:")
    for a in WORLD:
        if fedges[a]:
            print(f"  {a} -> {', '.join(x for x in WORLD if x in fedges[a])}")
    pairs = sorted({tuple(sorted((a, b))) for a in fedges for b in fedges[a] if a in fedges[b]})
    print(f"folder pairs that include each other: {len(pairs)}")
    for a, b in pairs:
        print(f"  {a} <-> {b}")


if __name__ == "__main__":
    main()
