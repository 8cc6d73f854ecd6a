#!/usr/bin/env python3
"""The Debian package in a clean Debian 12 root, in two steps:

  prepare  makes the clean root with debootstrap (minbase) once and keeps it under --work, with
           the package lists and the package's dependencies downloaded (this step needs the
           Debian archive);
  check    copies the clean root to a memory file system, runs `apt-get install
           ./build/quillory_*.deb` there, starts /usr/bin/quillory on a private desktop against a
           loopback page, then removes the package and checks that it left nothing behind.

The check runs in mount and network namespaces of its own: its root, mounts, desktop and
loopback server disappear with it, and it shares no port with other tests. Exit status 77 means
the step cannot run on this machine at all."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
E2E_DIR = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "e2e")
sys.path.insert(0, E2E_DIR)

SKIP = 77
SUITE = "bookworm"
NAMESPACE_MARK = "QUILLORY_PACKAGE_TEST_NAMESPACE"
# Where the package's own files may not remain, and what in the root is bookkeeping of apt,
# dpkg and the kernel rather than installed content.
NAMES_OF_OURS = ("quillory", "com.tarvel.member")
BOOKKEEPING = ("var/lib/dpkg/", "var/lib/apt/", "var/cache/", "var/log/", "proc/", "sys/", "dev/",
               "tmp/", "run/")


class Skip(Exception):
    pass


def log(message):
    print(f"[{time.strftime('%H:%M:%S')}] {message}", flush=True)


def run(argv, **kwargs):
    log("$ " + " ".join(argv))
    subprocess.run(argv, check=True, **kwargs)


def in_root(root, argv, env=None, **kwargs):
    base = {"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL": "C.UTF-8",
            "DEBIAN_FRONTEND": "noninteractive", "HOME": "/root"}
    base.update(env or {})
    run(["chroot", root, *argv], env=base, **kwargs)


def need_tools(tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        raise Skip(f"missing tools {', '.join(missing)} (scripts/deps.sh installs them)")


def check_machine():
    if os.geteuid() != 0:
        raise Skip("needs root: it runs debootstrap, chroot and mounts")
    need_tools(("debootstrap", "chroot", "unshare", "mount", "umount", "dpkg"))
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True).stdout
    if arch.strip() != "amd64":
        raise Skip(f"the package is built for amd64, this machine is {arch.strip()}")
    probe = subprocess.run(["unshare", "--mount", "--net", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        raise Skip(f"no mount and network namespaces here: {probe.stderr.strip()}")


def enter_namespaces(network):
    """Runs the rest of this process (by running it again) in a mount namespace of its own and,
    when asked, a network namespace of its own."""
    if os.environ.get(NAMESPACE_MARK) == "1":
        return
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    argv = ["unshare", "--mount", "--propagation", "private", *(["--net"] if network else []),
            sys.executable, *sys.argv]
    sys.stdout.flush()
    os.execvpe("unshare", argv, env)


class Mounts:
    """Mounts made into the root, undone in reverse order."""

    def __init__(self, root):
        self.root = root
        self.points = []

    def bind(self, source, target):
        point = os.path.join(self.root, target.lstrip("/"))
        os.makedirs(point, exist_ok=True)
        run(["mount", "--bind", source, point])
        self.points.append(point)

    def proc(self):
        point = os.path.join(self.root, "proc")
        run(["mount", "-t", "proc", "proc", point])
        self.points.append(point)

    def system(self):
        """What programs in the root expect of a running system."""
        self.proc()
        for path in ("/dev", "/dev/pts", "/dev/shm", "/sys"):
            self.bind(path, path)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for point in reversed(self.points):
            subprocess.run(["umount", "--lazy", point], check=False)
        self.points.clear()
        return False


def mounts_under(path):
    path = os.path.realpath(path)
    with open("/proc/self/mountinfo") as f:
        points = [line.split()[4] for line in f]
    return [p for p in points if p == path or p.startswith(path + "/")]


def remove_tree(path):
    """Deletes a root, refusing while anything is mounted inside it."""
    if not os.path.lexists(path):
        return
    mounted = mounts_under(path)
    if mounted:
        raise RuntimeError(f"refusing to delete {path}: still mounted: {mounted}")
    run(["rm", "-rf", "--one-file-system", path])


def host_sources():
    """The Debian archive lines of this machine's apt configuration for the suite, so the root
    uses the archive the package was built against."""
    result = subprocess.run(
        ["apt-get", "indextargets", "--format", "$(REPO_URI) $(RELEASE) $(COMPONENT)",
         "Identifier: Packages"], capture_output=True, text=True, check=False)
    lines = []
    for line in sorted(set(result.stdout.splitlines())):
        parts = line.split()
        if len(parts) == 3 and parts[1] in (SUITE, f"{SUITE}-updates", f"{SUITE}-security") \
                and parts[2] == "main":
            lines.append(f"deb {parts[0]} {parts[1]} main")
    return lines


def seed_package_cache(cache):
    """Links the packages this machine already downloaded into the cache; apt and debootstrap
    check every file against the archive's checksums, so a stale one is simply fetched again."""
    host_cache = "/var/cache/apt/archives"
    if not os.path.isdir(host_cache):
        return
    for name in os.listdir(host_cache):
        target = os.path.join(cache, name)
        if name.endswith(".deb") and not os.path.exists(target):
            try:
                os.link(os.path.join(host_cache, name), target)
            except OSError:
                return


class Layout:
    def __init__(self, work):
        self.work = os.path.abspath(work)
        self.clean = os.path.join(self.work, "clean")
        self.cache = os.path.join(self.work, "debs")
        self.root = os.path.join(self.work, "root")

    def ready(self):
        return os.path.exists(os.path.join(self.clean, ".quillory-clean-root"))

    def apt_mounts(self, root):
        mounts = Mounts(root)
        mounts.proc()
        mounts.bind("/dev", "/dev")
        mounts.bind("/dev/pts", "/dev/pts")
        mounts.bind(self.cache, "/var/cache/apt/archives")
        return mounts


def configure_clean_root(root, sources):
    if sources and not os.environ.get("QUILLORY_DEBIAN_MIRROR"):
        with open(os.path.join(root, "etc/apt/sources.list"), "w") as f:
            f.write("\n".join(sources) + "\n")
    with open(os.path.join(root, "etc/apt/apt.conf.d/90quillory-test"), "w") as f:
        f.write('Acquire::Languages "none";\n')


def make_clean_root(layout):
    seed_package_cache(layout.cache)
    sources = host_sources()
    mirror = os.environ.get("QUILLORY_DEBIAN_MIRROR") or next(
        (line.split()[1] for line in sources if line.split()[2] == SUITE), None)
    building = layout.clean + ".new"
    remove_tree(building)
    # debootstrap syncs every file it unpacks; on a memory file system that costs nothing, and
    # the finished root is copied to disk once.
    staging = os.path.join(layout.work, "staging")
    remove_tree(staging)
    os.makedirs(staging)
    started = time.monotonic()
    run(["mount", "-t", "tmpfs", "-o", "mode=0755", "quillory-clean-root", staging])
    try:
        command = ["debootstrap", "--variant=minbase", f"--cache-dir={layout.cache}", SUITE, staging]
        run(command + ([mirror] if mirror else []))
        log(f"debootstrap took {time.monotonic() - started:.0f} s")
        configure_clean_root(staging, sources)
        run(["cp", "-a", staging, building])
    finally:
        subprocess.run(["umount", staging], check=False)
    os.rmdir(staging)
    open(os.path.join(building, ".quillory-clean-root"), "w").close()
    os.rename(building, layout.clean)


def with_package(root, deb, argv):
    """Runs argv in the root from a checkout folder whose build/ holds the package file, as a
    user installs it from a checkout."""
    checkout = os.path.join(root, "tmp", "checkout")
    os.makedirs(os.path.join(checkout, "build"))
    shutil.copy2(deb, os.path.join(checkout, "build", os.path.basename(deb)))
    try:
        in_root(root, ["sh", "-c", 'cd /tmp/checkout && exec "$@"', "sh", *argv])
    finally:
        shutil.rmtree(checkout)


def apt_install(deb, *options):
    return ["apt-get", "install", "-y", "-q", "--no-install-recommends", *options,
            f"./build/{os.path.basename(deb)}"]


def prepare(layout, args):
    started = time.monotonic()
    os.makedirs(os.path.join(layout.cache, "partial"), exist_ok=True)
    if layout.ready():
        log(f"clean root already made in {layout.clean}")
    else:
        make_clean_root(layout)
    # The check runs without a network: everything the package needs is fetched here.
    with layout.apt_mounts(layout.clean):
        in_root(layout.clean, ["apt-get", "update", "-q"])
        with_package(layout.clean, args.deb, apt_install(args.deb, "--download-only"))
    log(f"clean root and packages ready in {time.monotonic() - started:.0f} s")
    return 0


def snapshot(root):
    """Every path in the root (relative, without bookkeeping areas), with its kind."""
    entries = {}
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        rel_dir = "" if rel_dir == "." else rel_dir + "/"
        if any(rel_dir.startswith(area) for area in BOOKKEEPING):
            dirnames[:] = []
            continue
        for name in dirnames:
            full = os.path.join(dirpath, name)
            entries[rel_dir + name] = "link" if os.path.islink(full) else "dir"
        for name in filenames:
            full = os.path.join(dirpath, name)
            entries[rel_dir + name] = "link" if os.path.islink(full) else "file"
    return entries


def loopback_only():
    """This process is in a network namespace of its own: only loopback, brought up here."""
    run(["ip", "link", "set", "lo", "up"])


def install(layout, root, deb):
    started = time.monotonic()
    with layout.apt_mounts(root):
        before = snapshot(root)
        with_package(root, deb, apt_install(deb))
    log(f"apt-get install took {time.monotonic() - started:.0f} s")
    listing = subprocess.run(["chroot", root, "dpkg-query", "-L", "quillory"], capture_output=True,
                             text=True, check=True).stdout.split("\n")
    files = [path.lstrip("/") for path in listing if path.strip() and path != "/."]
    if not os.access(os.path.join(root, "usr/bin/quillory"), os.X_OK):
        raise AssertionError("/usr/bin/quillory is not installed as an executable")
    log(f"installed {len(files)} paths of the package")
    return before, files


def run_program(root, args):
    from harness.checks import check, check_equal
    from harness.context import PAGE_DIR, split_app_url
    from harness.desktop import Desktop
    from harness.desktop_entry import icon_sizes, read_desktop_entry, wm_class
    from harness.program import Program
    from harness.server import Site
    from harness import x11

    entry_path = os.path.join(root, "usr/share/applications/com.tarvel.member.desktop")
    entry = read_desktop_entry(entry_path)
    work_dir = tempfile.mkdtemp(prefix="quillory-package-run-")
    home = "/tmp/quillory-home"
    host, port = split_app_url(args.app_url)
    with Mounts(root) as mounts, Desktop(log_dir=work_dir) as desktop, \
            Site(PAGE_DIR, app_host=host, app_port=port, root_page="installed.html") as site:
        mounts.system()
        # The launcher runs Exec through PATH, which in the root leads to /usr/bin/quillory.
        check_equal(entry["Exec"], "quillory", "Exec of the installed entry")
        program = Program(shutil.which("chroot"), desktop.env, log_dir=work_dir,
                          args=[root, "/usr/bin/quillory"])
        # The program's per-user folders live inside the root, where it can see them.
        for sub in ("data", "cache", "config", "runtime"):
            os.makedirs(os.path.join(root, home.lstrip("/"), sub), mode=0o700, exist_ok=True)
        program.env.update(HOME=home, XDG_DATA_HOME=f"{home}/data", XDG_CACHE_HOME=f"{home}/cache",
                           XDG_CONFIG_HOME=f"{home}/config", XDG_RUNTIME_DIR=f"{home}/runtime",
                           PATH="/usr/bin:/bin")
        try:
            program.start()
            window = program.find_window()
            log(f"window {window:#x} mapped")
            observed = site.reports.wait_for("installed", timeout=30)["data"]
            log(f"page report: {observed}")
            check_equal(observed["bridge"], "object", "window.__BRIDGE__ of the installed program")
            check_equal(observed["appName"], {"ok": True, "value": "Quillory"}, "App getAppName")
            check_equal(observed["appVersion"], {"ok": True, "value": args.version},
                        "App getAppVersion")
            check_equal(x11.net_wm_name(desktop.env, window), "Quillory", "window title")
            instance, class_name = wm_class(desktop.env, window) or (None, None)
            check_equal(class_name, entry.get("StartupWMClass"),
                        "WM_CLASS class against the installed entry's StartupWMClass")
            check_equal(instance, "quillory", "WM_CLASS instance")
            check((128, 128) in icon_sizes(desktop.env, window),
                  "the installed program gives its window the 128 x 128 icon")
            profile = os.path.join(root, home.lstrip("/"), "data", "com.tarvel.member")
            check(os.path.isdir(profile), "the web view profile is named after the identifier")
            x11.request_close(desktop.env, window)
            check_equal(program.wait_exit(), 0, "exit status after the window was closed")
            log(f"program stderr: {program.stderr_text()[-2000:]!r}")
        except BaseException:
            print(f"program stderr:\n{program.stderr_text()[-4000:]}", file=sys.stderr)
            print(f"logs kept in {work_dir}", file=sys.stderr)
            raise
        finally:
            program.stop()
    shutil.rmtree(os.path.join(root, home.lstrip("/")), ignore_errors=True)
    shutil.rmtree(work_dir, ignore_errors=True)
    return 0


def owned_paths(root):
    """Every path that an installed package lists."""
    owned = set()
    info = os.path.join(root, "var/lib/dpkg/info")
    for name in os.listdir(info):
        if name.endswith(".list"):
            with open(os.path.join(info, name), errors="replace") as f:
                owned.update(line.strip().lstrip("/") for line in f if line.strip() != "/.")
    return owned


def leftovers_of(root, before, files):
    problems = []
    after = snapshot(root)
    owned = owned_paths(root)
    for path in files:
        # Folders the package shares with others stay; everything else must be gone.
        if path in before or path in owned:
            continue
        if os.path.lexists(os.path.join(root, path)):
            problems.append(f"left behind: /{path}")
    for path in sorted(set(after) - set(before)):
        if path not in owned and any(name in path.lower() for name in NAMES_OF_OURS):
            problems.append(f"new file naming the program: /{path}")
    return problems


def remove(layout, root, deb, before, files):
    with layout.apt_mounts(root):
        in_root(root, ["apt-get", "remove", "-y", "-q", "quillory"])
        status = subprocess.run(["chroot", root, "dpkg-query", "-W", "-f", "${db:Status-Abbrev}",
                                 "quillory"], capture_output=True, text=True).stdout.strip()
        problems = [] if status in ("", "un") else [f"dpkg still knows the package: {status!r}"]
        problems += leftovers_of(root, before, files)
        # The first install also brought the dependencies and ran their scripts; a second round
        # with them in place shows the package's own traces exactly: none may stay.
        first = snapshot(root)
        with_package(root, deb, apt_install(deb))
        in_root(root, ["apt-get", "remove", "-y", "-q", "quillory"])
        second = snapshot(root)
        for path in sorted(set(second) ^ set(first)):
            problems.append(f"{'left behind' if path in second else 'removed'} by a second "
                            f"install and removal: /{path}")
    if problems:
        raise AssertionError("the removal is not clean:\n  " + "\n  ".join(problems))
    log(f"removed cleanly: none of the {len(files)} paths of the package remain")


def check(layout, args):
    if not layout.ready():
        raise RuntimeError(f"no clean root in {layout.clean}: the prepare step did not run")
    from harness.desktop import REQUIRED_TOOLS
    need_tools(("ip", *REQUIRED_TOOLS))
    loopback_only()
    root = layout.root
    remove_tree(root)
    os.makedirs(root)
    # The throw-away root lives in memory and in this namespace only: it is gone when the
    # check ends, however it ends.
    run(["mount", "-t", "tmpfs", "-o", "mode=0755", "quillory-root", root])
    run(["cp", "-a", layout.clean + "/.", root])
    before, files = install(layout, root, args.deb)
    run_program(root, args)
    remove(layout, root, args.deb, before, files)
    return 0


STEPS = {"prepare": prepare, "check": check}

def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("step", choices=sorted(STEPS))
    parser.add_argument("--work", required=True, help="folder for the cached root and packages")
    parser.add_argument("--deb", required=True, help="the package file")
    parser.add_argument("--app-url", default="http://127.0.0.1:8741/")
    parser.add_argument("--version", default="1.0.0", help="the version the program reports")
    args = parser.parse_args()
    try:
        check_machine()
        if not os.path.isfile(args.deb):
            raise RuntimeError(f"no package file {args.deb!r}: the package step did not run")
        enter_namespaces(network=args.step == "check")
        os.makedirs(args.work, exist_ok=True)
        return STEPS[args.step](Layout(args.work), args)
    except Skip as reason:
        print(f"skipped: {reason}")
        return SKIP


if __name__ == "__main__":
    sys.exit(main())
