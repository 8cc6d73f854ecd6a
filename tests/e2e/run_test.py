#!/usr/bin/env python3
"""Runs one end-to-end test of the program: run_test.py --program PATH --app-url URL NAME."""

import argparse
import os
import shutil
import sys
import tempfile
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness.context import TESTS, Context  # noqa: E402
from harness.desktop import missing_tools  # noqa: E402
import cases  # noqa: E402,F401  (registers the tests)

SKIP = 77  # ctest's SKIP_RETURN_CODE for these tests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--app-url", default="http://127.0.0.1:8741/")
    parser.add_argument("--keep", action="store_true", help="keep the logs of a passing run")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("name", nargs="?")
    args = parser.parse_args()
    if args.list:
        print("\n".join(sorted(TESTS)))
        return 0
    if args.name not in TESTS:
        print(f"unknown test {args.name!r}; known: {', '.join(sorted(TESTS))}", file=sys.stderr)
        return 2
    missing = missing_tools()
    if missing:
        print(f"skipped: missing tools {', '.join(missing)} (scripts/deps.sh installs them)")
        return SKIP
    work_dir = tempfile.mkdtemp(prefix=f"quillory-e2e-{args.name}-")
    context = Context(os.path.abspath(args.program), args.app_url, work_dir)
    try:
        with context:
            try:
                TESTS[args.name](context)
            except BaseException:
                details = context.failure_details()
                traceback.print_exc()
                print(details, file=sys.stderr)
                print(f"logs kept in {work_dir}", file=sys.stderr)
                return 1
    except Exception:
        traceback.print_exc()
        print(f"logs kept in {work_dir}", file=sys.stderr)
        return 1
    if not args.keep:
        shutil.rmtree(work_dir, ignore_errors=True)
    print(f"{args.name}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
