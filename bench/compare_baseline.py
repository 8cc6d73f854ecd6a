#!/usr/bin/env python3
"""Quillory beside a bare WebKitGTK host (bench/baseline), on one private Xvfb desktop.

Three programs, run in turn within every repetition: the bare host answering by evaluating a
script ("baseline"), the bare host answering through the message's reply ("baseline-reply"),
and Quillory. Measures, for each: 10,000 sequential round trips (App getAppName for Quillory,
the same answer echoed by the bare host), 1,000 and 10,000 requests in flight at once, the
time from process start to the page's load notice, the CPU time both processes spend per
request, and peak memory (VmHWM of the program and of the engine's helper processes). Quillory
then runs the same requests once more with two permanent callbacks ("fixed callbacks") instead
of the two that the page's request code defines and deletes on `window` per request, which
leaves the channel's and the host's part; the bare hosts have no such code, so their figures
stand for both. Every page also times its own request code alone, each request made and settled
as the page does it but answered at once from a microtask instead of sent. Then moves a 10 MB
byte array as JSON text both ways: Quillory's Fs "readFile" and "writeFile" of a file dropped on
its window, the bare host giving back and taking the same text. Ratios are taken within one repetition (Quillory's figure over each bare host's of the
same repetition) and summarised as min/median/max over repetitions.

With --only memory, moves one large file (50 MB by default) through Quillory alone, read once
and written back once, and prints the program's resident memory before (after a 1 MB warm-up
transfer), at the peak, and each second for a few seconds after: the heap it grew for the
transfer should be handed back.

    bench/compare_baseline.py --quillory build/src/quillory \\
        --baseline build/bench/baseline/quillory_bench_baseline [--runs 5] \
        [--only round-trips|files|http|memory] [--output bench/results/round-trips.txt]

The page is served on the compiled-in application address (http://127.0.0.1:8741/ by default).
With the test build of the program (build/src/quillory_test_scopes, whose HTTP scope reaches the
loopback application server), it also downloads the same 10 MB with Http "httpRequest"
(responseType 3, bytes) and sets the time beside Fs "readFile" of the dropped file (--only http
runs just this).

Run it by hand on a quiet machine; it is not a test."""

import argparse
import json
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness.context import split_app_url  # noqa: E402
from harness.drag import drag_files_onto  # noqa: E402
from harness.desktop import Desktop  # noqa: E402
from harness.program import Program, read_status_kib, read_vm_hwm_kib  # noqa: E402
from harness.server import Site  # noqa: E402


def descendants(pid):
    """Process ids started (directly or not) by pid: the engine's web and network processes."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        parent = int(stat.rpartition(")")[2].split()[1])
        children.setdefault(parent, []).append(int(entry))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def helpers_hwm_kib(pid):
    total = 0
    for child in descendants(pid):
        try:
            total += read_vm_hwm_kib(child) or 0
        except OSError:
            pass
    return total


def cpu_seconds(pid):
    """CPU time (user and system) used so far by pid and the processes it started."""
    ticks = 0
    for process in [pid] + descendants(pid):
        try:
            with open(f"/proc/{process}/stat") as f:
                fields = f.read().rpartition(")")[2].split()
        except OSError:
            continue
        ticks += int(fields[11]) + int(fields[12])  # utime, stime
    return ticks / os.sysconf("SC_CLK_TCK")


def measure_once(name, argv, desktop, site, title, timeout):
    site.reports.clear()
    log_dir = tempfile.mkdtemp(prefix=f"quillory-bench-{name}-")
    program = Program(argv[0], desktop.env, log_dir=log_dir, title=title, args=argv[1:])
    started = time.monotonic()
    with program:
        program.start()
        notice = site.reports.wait_for("loaded", timeout=60)
        loaded = time.monotonic() - started
        cpu_at_load = cpu_seconds(program.process.pid)
        if notice["data"]["host"] != name:
            raise RuntimeError(f"{name}: the page found the {notice['data']['host']} channel")
        try:
            results = site.reports.wait_for("results", timeout=timeout)["data"]
        except AssertionError:
            errors = site.reports.all("error")
            raise RuntimeError(f"{name}: no results; page errors: {errors}; "
                               f"stderr: {program.stderr_text()[-2000:]}") from None
        cpu = cpu_seconds(program.process.pid) - cpu_at_load
        main_hwm = program.vm_hwm_kib()
        helpers_hwm = helpers_hwm_kib(program.process.pid)
        # The bare hosts have no request code to leave out: their figures stand for both.
        fixed = results
        if name == "quillory":
            fixed = wait_results(site, program, "fixed-callback-results", timeout, name)
        code = wait_results(site, program, "request-code-results", timeout, name)
    requests = results["warmup"] + results["sequential"] + sum(int(n) for n in results["bursts"])
    return {
        "sequential round trip (us)": results["sequentialMs"] * 1000 / results["sequential"],
        **{f"{int(count):,} in flight at once, total (ms)": ms for count, ms in results["bursts"].items()},
        "sequential, fixed callbacks (us)": fixed["sequentialMs"] * 1000 / fixed["sequential"],
        **{f"{int(count):,} in flight, fixed callbacks (ms)": ms for count, ms in fixed["bursts"].items()},
        "page's request code alone (us)": code["sequentialMs"] * 1000 / code["sequential"],
        "start to page load (ms)": loaded * 1000,
        # Less exposed to the machine's other load than the times: what each request costs
        # both processes together, on every core, from the page's load to its last answer.
        "CPU per request, program and engine (us)": cpu * 1e6 / requests,
        "peak memory, program (MiB)": main_hwm / 1024,
        "peak memory, engine helpers (MiB)": helpers_hwm / 1024,
    }


def write_pattern_file(path, size):
    """The bytes that bench/pages/files.html expects: (i * 167 + (i >> 9) * 13) & 255."""
    block = bytes((k * 167) & 255 for k in range(512))
    shifted = [bytes((v + c) & 255 for v in range(256)) for c in range(256)]
    with open(path, "wb") as f:
        for start in range(0, size, 512):
            f.write(block.translate(shifted[(start >> 9) * 13 & 255])[:size - start])


def drop_file(desktop, site, program, path, drag_source):
    """Drops `path` on the program's window once its page listens for drops."""
    site.reports.wait_for("drop-ready", timeout=60)
    program.find_window()
    drop_again(desktop, site, program, path, drag_source)


def drop_again(desktop, site, program, path, drag_source):
    """Drops `path` on the window found by an earlier drop; the page's reports must have been
    cleared since, so that the hover waited for is this drag's."""
    drag_files_onto(desktop.env, program.window, [path], tool=drag_source,
                    wait_accepted=lambda: site.reports.wait_for("drop-hover"))


def wait_results(site, program, kind, timeout, label):
    """The data of the page's `kind` report, or an error with the page's errors and stderr."""
    try:
        return site.reports.wait_for(kind, timeout=timeout)["data"]
    except AssertionError:
        raise RuntimeError(f"{label}: no {kind}; page errors: {site.reports.all('error')}; "
                           f"stderr: {program.stderr_text()[-2000:]}") from None


def measure_files(name, argv, desktop, site, title, path, drag_source, timeout):
    """Median read and write times of the page's rounds; Quillory's run gets the file dropped."""
    site.reports.clear()
    log_dir = tempfile.mkdtemp(prefix=f"quillory-bench-{name}-")
    program = Program(argv[0], desktop.env, log_dir=log_dir, title=title, args=argv[1:])
    with program:
        program.start()
        notice = site.reports.wait_for("loaded", timeout=60)
        if notice["data"]["host"] != name:
            raise RuntimeError(f"{name}: the page found the {notice['data']['host']} channel")
        if name == "quillory":
            drop_file(desktop, site, program, path, drag_source)
        results = wait_results(site, program, "files-results", timeout, name)
    return {"readFile 10 MB, host to page (ms)": results["readMs"],
            "writeFile 10 MB, page to host (ms)": results["writeMs"],
            "both ways (ms)": results["readMs"] + results["writeMs"]}


def measure_http(argv, desktop, site, path, drag_source, timeout):
    """Median times of Fs readFile and Http httpRequest of the same 10 MB, in one run."""
    site.reports.clear()
    log_dir = tempfile.mkdtemp(prefix="quillory-bench-http-")
    program = Program(argv[0], desktop.env, log_dir=log_dir, args=argv[1:])
    with program:
        program.start()
        drop_file(desktop, site, program, path, drag_source)
        results = wait_results(site, program, "http-results", timeout, "http")
    return {"readFile (ms)": results["readMs"], "httpRequest (ms)": results["httpMs"]}


def http_table(figures, runs):
    reads = statistics.median(r["readFile (ms)"] for r in figures)
    downloads = statistics.median(r["httpRequest (ms)"] for r in figures)
    return [f"{'10 MB into the page, median of ' + str(runs) + ' runs':<40}{'readFile':>12}"
            f"{'httpRequest':>12}{'ratio':>9}",
            f"{'bytes, host to page (ms)':<40}{reads:>12.1f}{downloads:>12.1f}{downloads / reads:>8.2f}x"]


def measure_memory(argv, desktop, site, title, path, warmup_path, drag_source, size, settle_seconds):
    """Resident memory of the program around one large read and write of a dropped file. The
    figure before is taken after a small file has been dropped, read and written, so that what
    any first drag and transfer sets up for good (the drawing of the drag, the pool's threads)
    is already in it."""
    site.reports.clear()
    log_dir = tempfile.mkdtemp(prefix="quillory-bench-memory-")
    program = Program(argv[0], desktop.env, log_dir=log_dir, title=title, args=argv[1:])
    with program:
        program.start()
        site.reports.wait_for("loaded", timeout=60)
        drop_file(desktop, site, program, warmup_path, drag_source)
        wait_results(site, program, "warmup-done", 60, "memory")
        # Samples on a fixed schedule: this is a measurement, not a test waiting for a state.
        time.sleep(settle_seconds)
        pid = program.process.pid
        before = read_status_kib(pid, "VmRSS")
        site.reports.clear()
        started = time.monotonic()
        drop_again(desktop, site, program, path, drag_source)
        wait_results(site, program, "files-results", 120 + 60 * size / 10_000_000, "memory")
        transfer = time.monotonic() - started
        after = []
        finished = time.monotonic()
        for second in range(settle_seconds + 1):
            time.sleep(max(0.0, finished + second - time.monotonic()))
            after.append(read_status_kib(pid, "VmRSS"))
        peak = program.vm_hwm_kib()
    return {"before": before, "peak": peak, "after": after, "transfer": transfer}


def print_memory(figures, size):
    print(f"resident memory of the program around one {size / 1e6:.0f} MB read and write (MiB)")
    for run, m in enumerate(figures, 1):
        after = "  ".join(f"{s}s:{kib / 1024:.0f}" for s, kib in enumerate(m["after"]))
        ratio = m["after"][-1] / m["before"]
        print(f"run {run}: before {m['before'] / 1024:.0f}, peak {m['peak'] / 1024:.0f}, transfer "
              f"{m['transfer']:.1f} s, after: {after}; last/before {ratio:.2f}")


def ratio_table(title, figures, runs):
    """Lines of a table: each figure's median per program, then Quillory's ratio to each bare
    host as min/median/max of the ratios taken within each repetition."""
    names = list(figures)
    width = 44
    lines = [f"{title}, {runs} repetitions (medians; ratios min/median/max within a repetition)",
             f"{'':<{width}}" + "".join(f"{n:>16}" for n in names)
             + "".join(f"{'quillory / ' + n:>28}" for n in names if n != "quillory")]
    for key in figures[names[-1]][0]:
        row = f"{key:<{width}}"
        for name in names:
            row += f"{statistics.median(r[key] for r in figures[name]):>16.1f}"
        for name in names:
            if name == "quillory" or "quillory" not in figures:
                continue
            ratios = [q[key] / b[key] for q, b in zip(figures["quillory"], figures[name]) if b[key]]
            if ratios:
                row += f"{min(ratios):>10.2f}{statistics.median(ratios):>9.2f}{max(ratios):>9.2f}"
            else:
                row += f"{'-':>28}"
        lines.append(row)
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--quillory", default="build/src/quillory")
    parser.add_argument("--baseline", default="build/bench/baseline/quillory_bench_baseline")
    parser.add_argument("--app-url", default="http://127.0.0.1:8741/")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--sequential", type=int, default=10000)
    parser.add_argument("--bursts", default="1000,10000", help="request counts sent at once")
    parser.add_argument("--output", help="also write the tables and the raw figures (as JSON) here")
    parser.add_argument("--quillory-test-scopes", default="build/src/quillory_test_scopes",
                        help="the test build, for the httpRequest download")
    parser.add_argument("--only", choices=("round-trips", "files", "http", "memory"))
    parser.add_argument("--hosts", default="baseline,baseline-reply,quillory",
                        help="which of the three hosts to run, comma-separated (e.g. one, under perf)")
    parser.add_argument("--memory-size", type=int, default=50_000_000)
    parser.add_argument("--settle-seconds", type=int, default=6,
                        help="seconds of memory samples after the large transfer")
    parser.add_argument("--file-size", type=int, default=10_000_000)
    parser.add_argument("--file-rounds", type=int, default=3, help="timed rounds per run")
    parser.add_argument("--drag-source", default="build/tests/e2e/quillory_drag_source",
                        help="the e2e drag source tool, which drops the file on Quillory")
    args = parser.parse_args()

    host, port = split_app_url(args.app_url)
    if args.only == "memory":
        return run_memory(args, host, port)
    programs = {
        "baseline": ([os.path.abspath(args.baseline), f"http://{host}:{port}/"],
                     "Quillory baseline"),
        "baseline-reply": ([os.path.abspath(args.baseline), "--reply", f"http://{host}:{port}/"],
                           "Quillory baseline"),
        "quillory": ([os.path.abspath(args.quillory)], "Quillory"),
    }
    hosts = args.hosts.split(",")
    unknown = [name for name in hosts if name not in programs]
    if unknown:
        parser.error(f"--hosts: unknown {', '.join(unknown)}; the hosts are {', '.join(programs)}")
    programs = {name: programs[name] for name in hosts}
    figures = {name: [] for name in programs}
    file_figures = {name: [] for name in programs}
    http_figures = []
    with_http = args.only == "http" or (args.only is None and os.path.exists(args.quillory_test_scopes))
    with_baseline = args.only != "http"
    work_dir = tempfile.mkdtemp(prefix="quillory-bench-files-")
    data_path = os.path.join(work_dir, "payload.bin")
    if args.only != "round-trips":
        write_pattern_file(data_path, args.file_size)
    with Desktop() as desktop, Site(os.path.join(HERE, "pages"), app_host=host, app_port=port,
                                    other_origin=False, root_page="bench.html") as site:
        # Quillory always opens "/", so the counts reach the page through a script, not the URL.
        site.generated["/bench-config.js"] = (
            "text/javascript",
            f"window.BENCH = {{sequential: {args.sequential}, "
            f"bursts: {json.dumps([int(n) for n in args.bursts.split(',')])}}};")
        site.generated["/files-config.js"] = (
            "text/javascript",
            f"window.FILES = {json.dumps({'path': data_path, 'size': args.file_size, 'rounds': args.file_rounds})};")
        if with_http:
            with open(data_path, "rb") as f:
                site.generated["/payload.bin"] = ("application/octet-stream", f.read())
            http_config = {"path": data_path, "url": f"{site.app.origin}/payload.bin",
                           "size": args.file_size, "rounds": args.file_rounds}
            site.generated["/http-config.js"] = ("text/javascript",
                                                 f"window.HTTP = {json.dumps(http_config)};")
        for run in range(args.runs):
            if with_http:
                site.root_page = "http.html"
                http_figures.append(measure_http(
                    [os.path.abspath(args.quillory_test_scopes)], desktop, site, data_path,
                    os.path.abspath(args.drag_source),
                    timeout=60 + 60 * args.file_rounds * args.file_size / 10_000_000))
                print(f"run {run + 1}/{args.runs} httpRequest: done", file=sys.stderr)
            if not with_baseline:
                continue
            for name, (argv, title) in programs.items():
                if args.only != "files":
                    site.root_page = "bench.html"
                    figures[name].append(measure_once(name, argv, desktop, site, title,
                                                      timeout=max(120, args.sequential / 50)))
                if args.only != "round-trips":
                    site.root_page = "files.html"
                    file_figures[name].append(measure_files(
                        name, argv, desktop, site, title, data_path,
                        os.path.abspath(args.drag_source),
                        timeout=60 + 30 * args.file_rounds * args.file_size / 10_000_000))
                print(f"run {run + 1}/{args.runs} {name}: done", file=sys.stderr)

    lines = []
    if args.only is None or args.only == "round-trips":
        lines += ratio_table("round trips", figures, args.runs) + [""]
    if args.only is None or args.only == "files":
        lines += ratio_table("10 MB both ways", file_figures, args.runs) + [""]
    if with_http:
        lines += http_table(http_figures, args.runs) + [""]
    print("\n".join(lines))
    if args.output:
        with open(args.output, "w") as f:
            f.write(f"# {' '.join(sys.argv)}\n# {time.strftime('%Y-%m-%d %H:%M:%S')}, "
                    f"{os.cpu_count()} cores\n\n")
            f.write("\n".join(lines) + "\n")
            f.write("raw figures per repetition:\n")
            f.write(json.dumps({"round trips": figures, "files": file_figures, "http": http_figures}, indent=1) + "\n")
    shutil.rmtree(work_dir, ignore_errors=True)
    return 0


def run_memory(args, host, port):
    work_dir = tempfile.mkdtemp(prefix="quillory-bench-memory-")
    data_path = os.path.join(work_dir, "payload.bin")
    write_pattern_file(data_path, args.memory_size)
    warmup_path = os.path.join(work_dir, "warmup.bin")
    warmup_size = 1_000_000
    write_pattern_file(warmup_path, warmup_size)
    figures = []
    with Desktop() as desktop, Site(os.path.join(HERE, "pages"), app_host=host, app_port=port,
                                    other_origin=False, root_page="files.html") as site:
        # No timed rounds: one read and one write of the whole file.
        site.generated["/files-config.js"] = (
            "text/javascript",
            "window.FILES = " + json.dumps({"path": data_path, "size": args.memory_size, "rounds": 0,
                                            "warmup": {"path": warmup_path, "size": warmup_size}}) + ";")
        for run in range(args.runs):
            figures.append(measure_memory([os.path.abspath(args.quillory)], desktop, site, "Quillory",
                                          data_path, warmup_path, os.path.abspath(args.drag_source),
                                          args.memory_size, args.settle_seconds))
            print(f"run {run + 1}/{args.runs}: done", file=sys.stderr)
    print_memory(figures, args.memory_size)
    shutil.rmtree(work_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
