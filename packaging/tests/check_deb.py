#!/usr/bin/env python3
"""Checks the Debian package file: its control fields, exactly which files it holds and how, the
desktop entry and metadata it carries, and lintian's verdict (errors fail, the rest is listed).

  check_deb.py --deb build/quillory_1.0.0_amd64.deb --version 1.0.0 --tree /path/to/checkout"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile

APP_ID = "com.tarvel.member"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
EXPECTED_FILES = {
    "usr/bin/quillory": "-rwxr-xr-x",
    f"usr/share/applications/{APP_ID}.desktop": "-rw-r--r--",
    f"usr/share/metainfo/{APP_ID}.metainfo.xml": "-rw-r--r--",
    "usr/share/man/man1/quillory.1.gz": "-rw-r--r--",
    "usr/share/doc/quillory/changelog.gz": "-rw-r--r--",
    "usr/share/doc/quillory/copyright": "-rw-r--r--",
    **{f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png": "-rw-r--r--" for n in ICON_SIZES},
}
# Nothing of the build may travel in the package.
FORBIDDEN_IN_PATHS = re.compile(r"test|bench|build|cmake|cpack|\.o$|\.a$|\.so", re.IGNORECASE)


def output(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def field_checks(deb, version):
    problems = []
    fields = {name: output(["dpkg-deb", "-f", deb, name]).strip()
              for name in ("Package", "Version", "Architecture", "Depends", "Description",
                           "Maintainer", "Section", "Priority")}
    expected = {"Package": "quillory", "Version": version, "Architecture": "amd64"}
    for name, value in expected.items():
        if fields[name] != value:
            problems.append(f"{name}: expected {value!r}, got {fields[name]!r}")
    # dpkg-shlibdeps turns the program's libraries into these; a hand-written list would not
    # carry the versions.
    depends = [d.strip() for d in fields["Depends"].split(",")]
    # libcurl4 is opened at run time and named by hand, with the version built against.
    for package in ("libc6", "libgtk-3-0", "libwebkit2gtk-4.1-0", "libcurl4"):
        if not any(re.match(rf"{re.escape(package)}( \(>= [^)]+\))?$", d) for d in depends):
            problems.append(f"Depends lacks {package}: {fields['Depends']!r}")
    if not any("(>=" in d for d in depends):
        problems.append(f"Depends carries no versions: {fields['Depends']!r}")
    summary, _, extended = fields["Description"].partition("\n")
    if not summary or not extended.strip():
        problems.append(f"Description needs a summary and an extended text: {fields['Description']!r}")
    return problems, fields


def listing_checks(deb, trees):
    problems = []
    seen = {}
    for line in output(["dpkg-deb", "-c", deb]).splitlines():
        parts = line.split(None, 5)
        mode, owner, path = parts[0], parts[1], parts[5].split(" -> ")[0]
        path = path.removeprefix("./").rstrip("/")
        if owner != "root/root":
            problems.append(f"{path}: owner {owner}")
        if FORBIDDEN_IN_PATHS.search(path) or any(t.strip("/") in path for t in trees):
            problems.append(f"{path}: a build, test or benchmark path")
        if mode.startswith("d"):
            if mode != "drwxr-xr-x":
                problems.append(f"{path}/: mode {mode}")
            continue
        seen[path] = mode
    for path, mode in EXPECTED_FILES.items():
        if path not in seen:
            problems.append(f"missing: /{path}")
        elif seen[path] != mode:
            problems.append(f"/{path}: mode {seen[path]}, expected {mode}")
    for path in sorted(set(seen) - set(EXPECTED_FILES)):
        problems.append(f"unexpected file: /{path}")
    return problems


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def content_checks(deb, trees):
    problems = []
    with tempfile.TemporaryDirectory(prefix="quillory-deb-") as unpacked:
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        for n in ICON_SIZES:
            size = png_size(os.path.join(unpacked, f"usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png"))
            if size != (n, n):
                problems.append(f"icon {n}x{n}: the file is {size}")
        with open(os.path.join(unpacked, "usr/bin/quillory"), "rb") as f:
            program = f.read()
        # The page scripts and the icon are compiled in; nothing refers back to the build.
        for tree in trees:
            if tree.encode() in program:
                problems.append(f"the program names the build tree {tree}")
        file_kind = output(["file", "-b", os.path.join(unpacked, "usr/bin/quillory")])
        if "ELF 64-bit" not in file_kind or ", stripped" not in file_kind:
            problems.append(f"the program is not a stripped 64-bit ELF file: {file_kind.strip()}")
        for argv in (["desktop-file-validate", f"usr/share/applications/{APP_ID}.desktop"],
                     ["appstreamcli", "validate", "--no-net", f"usr/share/metainfo/{APP_ID}.metainfo.xml"]):
            result = subprocess.run(argv, cwd=unpacked, capture_output=True, text=True)
            if result.returncode != 0:
                problems.append(f"{argv[0]} rejects the packaged file:\n{result.stdout}{result.stderr}")
    return problems


def lintian_checks(deb):
    result = subprocess.run(["lintian", "--tag-display-limit", "0", "--display-info", deb],
                            capture_output=True, text=True)
    tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    print("lintian:" if tags else "lintian: no tags")
    for line in tags:
        print(f"  {line}")
    errors = [line for line in tags if line.startswith("E: ")]
    if result.returncode not in (0, 1) or (result.returncode == 1 and not errors):
        return [f"lintian failed to run ({result.returncode}): {result.stderr.strip()}"]
    return [f"lintian error: {line}" for line in errors]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--deb", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--tree", action="append", default=[],
                        help="a source or build folder whose path must not appear in the package")
    args = parser.parse_args()
    if not os.path.isfile(args.deb):
        print(f"no package file {args.deb}: the package step did not run", file=sys.stderr)
        return 1
    problems, fields = field_checks(args.deb, args.version)
    print(f"Depends: {fields['Depends']}")
    problems += listing_checks(args.deb, args.tree)
    problems += content_checks(args.deb, args.tree)
    problems += lintian_checks(args.deb)
    if problems:
        print("the package has problems:\n  " + "\n  ".join(problems), file=sys.stderr)
        return 1
    print(f"{os.path.basename(args.deb)}: {len(EXPECTED_FILES)} files as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
