#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

The layers, lowest first: base, json, url, platform/api, core, bridge, services/paths,
services/<module>, host, platform/<backend>, the program (src/main.cpp). A service module
may include services/paths but no other module; a backend may include any layer below it.
"""
import pathlib
import re
import sys

ORDER = ["base", "json", "url", "platform/api", "core", "bridge", "services/paths", "services/*", "host",
         "platform/*", "main"]
# Peers that may use each other: the process module ends the shell module's children, and the
# Linux desktop services share the GTK backend's GObject owner.
ALLOWED_PEERS = {("services/process", "services/shell"), ("platform/linux", "platform/gtk")}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def layer_of(path: str):
    """The layer name and its rank for a path relative to src/."""
    if path == "main.cpp":
        return "main", ORDER.index("main")
    for name in ("platform/api", "services/paths"):
        if path.startswith(name + "/"):
            return name, ORDER.index(name)
    top = path.split("/")[0]
    if top in ("base", "json", "url", "core", "bridge", "host"):
        return top, ORDER.index(top)
    if top == "services":
        return "services/" + path.split("/")[1], ORDER.index("services/*")
    if top == "platform":
        return "platform/" + path.split("/")[1], ORDER.index("platform/*")
    return None, None


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parents[2] / "src")
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".cpp", ".hpp", ".h"):
            continue
        rel = file.relative_to(src).as_posix()
        own, own_rank = layer_of(rel)
        if own is None:
            continue
        for included in INCLUDE.findall(file.read_text(encoding="utf-8", errors="replace")):
            other, other_rank = layer_of(included)
            if other is None or other == own:
                continue
            same_rank_peer = other_rank == own_rank and (own, other) not in ALLOWED_PEERS
            if other_rank > own_rank or same_rank_peer:
                faults.append(f"{rel}: includes {included} ({own} may not use {other})")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layer faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
