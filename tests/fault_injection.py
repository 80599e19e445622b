#!/usr/bin/env python3
"""Fails each system call of each file operation of kivo, one at a time.

Every scenario below runs the real program (kivo --headless, keys from a
file, a scratch folder for its files and XDG_STATE_HOME) once under strace
to list its injection points: every call of a file system call that touches
the scratch folders, as the n-th call of that system call by its thread.
Then, for each point and each errno asked for, the scenario runs again with
`strace -e inject=CALL:error=ERRNO:when=N` and is checked:

  - no crash: the program ends with the status it should, not by a signal;
  - the files it worked on are exactly as they were, or exactly what the
    operation writes (never a half file), and no temporary is left;
  - when the operation did not happen, the error is on the screen (or, for
    the recovery file at the end, on standard error); when it did, no
    error claims otherwise;
  - the tables are as they were, or as the operation makes them (## counts);
  - the program still answers a typed line.

strace counts the calls of each thread apart, and the program does its file
work on a thread of its own, while the main thread reads the keys: "the n-th
read" would also fail the main thread's n-th read (a library being loaded).
So the program is started through a small launcher that first makes every
traced system call, harmlessly, more times than any other thread makes it,
then becomes kivo (same thread, same counts): every point of another thread
lies below the main thread's counts, every point of the main thread above
the others'.

Each scenario runs twice per point: once ending right after the operation, so
that an error it shows is still on the screen, and once going on with Escape
(which an error's key wait takes and the line editor ignores), "##" and a
line to answer.

The points come from the dry run, so calls added to the program later are
covered without editing this script.

Usage: fault_injection.py --kivo build/kivo [--errnos EIO,ENOSPC,...]
                          [--quick] [--only SCENARIO,...] [--jobs N] [-v]
--quick gives each point one errno, taking EIO, ENOSPC and EINTR in turn
among the points of the same system call. Ends with status 1 when any run
failed a check, 2 when the harness itself could not run, 77 (skipped) where
strace may not trace (a container that forbids ptrace).
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

# The system calls that kivo's file operations make, directly or through the
# C and C++ libraries.
FILE_CALLS = [
    "open", "openat", "creat", "read", "pread64", "write", "pwrite64", "lseek",
    "fsync", "fdatasync", "close", "rename", "renameat", "renameat2", "link",
    "linkat", "unlink", "unlinkat", "mkdir", "mkdirat", "rmdir", "getdents64",
    "flock", "fcntl", "ftruncate", "fchmod", "stat", "lstat", "fstat",
    "newfstatat", "statx", "access", "faccessat", "faccessat2", "readlink",
    "readlinkat",
]
# Those of them that name a file: a relative name is one in the working folder.
NAMING_CALLS = {"open", "openat", "creat", "rename", "renameat", "renameat2", "link", "linkat", "unlink",
                "unlinkat", "mkdir", "mkdirat", "rmdir", "stat", "lstat", "newfstatat", "statx", "access",
                "faccessat", "faccessat2", "readlink", "readlinkat"}
QUICK_ERRNOS = ["EIO", "ENOSPC", "EINTR"]
FULL_ERRNOS = ["EIO", "ENOSPC", "EDQUOT", "EACCES", "EINTR", "EAGAIN"]
ERROR_TEXTS = ["Device I/O error", "File not found", "Disk full", "Permission denied",
               "Path/File access error", "Subscript out of range", "Bad file name"]
RUN_TIMEOUT = 60

OLD_VOCABULARY = b'1,0\r\n"OLD","1","","1"\r\n\r\n12:00:00      01-01-2000\r\n'
THREE_WORDS = (b'3,0\r\n"ONE","1","2|","0"\r\n"TWO","0","3|","0"\r\n"THREE","0","","1"\r\n'
               b'\r\n12:00:00      01-01-2000\r\n')
STORY = b"the cat sat on the mat. a dog ran home? the end.\n"
OLD_COMMENTS = b"AN OLD LINE\r\n"
OLD_RECOVERY = "RECOVERED-20000101-000000.KV"
GO_ON = b"\x1b##\rhello there\r"


@dataclass
class Scenario:
    name: str
    files: dict            # relative path under the scratch root -> bytes
    keys: bytes            # up to and including the operation
    recovery: bool = False  # keep recovery files (else --no-recovery)
    arguments: list = field(default_factory=list)
    goes_on: bool = True   # whether the second run types more after the operation


SCENARIOS = [
    Scenario("save-over", {"work/BRAIN.KV": OLD_VOCABULARY}, b"xhello world\r#SAVE\rBRAIN\rY"),
    Scenario("save-new", {}, b"xhello world\r#SAVE\rBRAIN\r"),
    # The names to load differ in case from the files: they are looked up.
    Scenario("load", {"work/Brain.kv": THREE_WORDS}, b"xhello world\r#LOAD\rBRAIN\r", recovery=True),
    Scenario("text", {"work/Story.txt": STORY}, b"x#TEXT\rSTORY.TXT\r"),
    Scenario("copy", {"work/COMMENTS.DAT": OLD_COMMENTS}, b"xhello world\r#COPY\r"),
    Scenario("new", {}, b"xhello world\r#NEW\r", recovery=True),
    Scenario("recovery-at-end", {"state/kivotalk/" + OLD_RECOVERY: OLD_VOCABULARY},
             b"xhello world\r#QUIT\r", recovery=True, goes_on=False),
    Scenario("recover", {"state/kivotalk/" + OLD_RECOVERY: THREE_WORDS}, b"x", recovery=True,
             arguments=["--recover"]),
]


@dataclass
class Run:
    status: int
    screen: list
    errors: str
    files: dict  # relative path -> bytes, of everything under work/ and state/


@dataclass
class Point:
    call: str
    nth: int
    line: str


def headless_command(kivo, scenario):
    return [kivo, "--headless", "--fast"] + ([] if scenario.recovery else ["--no-recovery"]) + scenario.arguments


LAUNCHER_SOURCE = r"""
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sys/syscall.h>
/* launcher NUMBER:TIMES... -- PROGRAM ARGS: makes each system call TIMES
   times with arguments it refuses (a descriptor or address of -1), then
   runs PROGRAM in its place. */
int main(int argc, char** argv) {
  int i = 1;
  for (; i < argc && strcmp(argv[i], "--") != 0; ++i) {
    char* end = 0;
    long number = strtol(argv[i], &end, 10);
    long times = strtol(end + 1, 0, 10);
    for (long t = 0; t < times; ++t) syscall(number, -1L, -1L, 0L, 0L, 0L, 0L);
  }
  if (i + 1 >= argc) return 2;
  execv(argv[i + 1], argv + i + 1);
  return 127;
}
"""


class Launcher:
    """The launcher, built once, and the system call numbers of this machine."""

    def __init__(self, folder):
        source = os.path.join(folder, "launcher.c")
        self.path = os.path.join(folder, "launcher")
        with open(source, "w") as f:
            f.write(LAUNCHER_SOURCE)
        subprocess.run(["cc", "-O", "-static", "-o", self.path, source], check=True)
        macros = subprocess.run(["cc", "-dM", "-E", "-include", "sys/syscall.h", "-"], input="",
                                capture_output=True, text=True, check=True).stdout
        self.numbers = {m.group(1): int(m.group(2)) for m in re.finditer(r"#define __NR_(\w+) (\d+)", macros)}

    def prefix(self, shift):
        """What runs kivo with the main thread's counts raised by `shift`
        (system call name -> times)."""
        counts = [f"{self.numbers[call]}:{times}" for call, times in sorted(shift.items()) if call in self.numbers]
        return [self.path] + counts + ["--"]


def snapshot(folder):
    files = {}
    for base, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def run_scenario(kivo, scenario, keys, strace_options, log=None, launch=()):
    """One run in a fresh scratch folder; returns the Run and the scratch root."""
    root = tempfile.mkdtemp(prefix="kivo-faults.")
    try:
        for folder in ("work", "state"):
            os.makedirs(os.path.join(root, folder))
        for name, data in scenario.files.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)
        with open(os.path.join(root, "keys"), "wb") as f:
            f.write(keys)
        environment = dict(os.environ, XDG_STATE_HOME=os.path.join(root, "state"))
        # A sanitizer build's leak check cannot run under strace (it traces
        # the process itself).
        environment["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        trace = ["strace", "-f", "-o", log or "/dev/null"] + strace_options
        with open(os.path.join(root, "keys"), "rb") as keys_file:
            try:
                done = subprocess.run(trace + ["--"] + list(launch) + headless_command(kivo, scenario), stdin=keys_file,
                                      capture_output=True, cwd=os.path.join(root, "work"), env=environment,
                                      timeout=RUN_TIMEOUT)
                status = done.returncode
                screen = done.stdout.decode("utf-8", "replace").split("\n")
                errors = done.stderr.decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                status, screen, errors = None, [], "timed out"
        files = {folder + "/" + name: data for folder in ("work", "state")
                 for name, data in snapshot(os.path.join(root, folder)).items()}
        return Run(status, screen, errors, files), root
    except BaseException:
        shutil.rmtree(root, ignore_errors=True)
        raise


CALL_LINE = re.compile(r"^(\d+)\s+([a-z0-9_]+)\((.*)$")
AT_WORKING_FOLDER = re.compile(r"AT_FDCWD<[^>]*>")
FOLDER_SYNC = re.compile(r"f(data)?sync\(\d+</[^>]*/(work|kivotalk)>\)")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def injection_points(log, root):
    """The calls in a dry run's log (strace -f -y) that touch the scratch
    folders, each as the n-th call of its system call by its thread."""
    seen = {}
    points = []
    watched = (root + "/work", root + "/state")
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = CALL_LINE.match(line)
            if not match or "resumed>" in line:
                continue
            thread, call, arguments = match.groups()
            seen[(thread, call)] = seen.get((thread, call), 0) + 1
            # -y shows the working folder beside AT_FDCWD: that alone says nothing.
            arguments = AT_WORKING_FOLDER.sub("AT_FDCWD", arguments)
            first_name = QUOTED.search(arguments)
            relative_name = (call in NAMING_CALLS and first_name and first_name.group(1)
                             and not first_name.group(1).startswith("/"))
            if any(folder in arguments for folder in watched) or relative_name:
                points.append(Point(call, seen[(thread, call)], line.strip()))
    return points


def counts_on(screen):
    text = "\n".join(screen)
    words = re.search(r"Words\s+:\s*(\d+)", text.replace("Question Words", "QW"))
    questions = re.search(r"Question Words\s*:\s*(\d+)", text)
    if not words or not questions:
        return None
    return int(words.group(1)), int(questions.group(1))


def error_on(screen):
    row = screen[23] if len(screen) > 23 else ""
    return next((text for text in ERROR_TEXTS if text in row), None)


def answers(screen):
    for i, row in enumerate(screen):
        if "USER:" in row and "hello there" in row:
            return any("KIVO:" in later for later in screen[i + 1:])
    return False


def temporaries(files):
    return sorted(name for name in files if "tmp" in os.path.basename(name).lower())


def stamp_free(data):
    """A vocabulary file without its last line, the time it was written."""
    return data.rsplit(b"\r\n\r\n", 1)[0]


def new_recovery_files(files):
    return {name: data for name, data in files.items()
            if name.startswith("state/kivotalk/RECOVERED-") and not name.endswith(OLD_RECOVERY)}


def empty_recovery_files_left(files):
    return [f"an empty {name} was left" for name, data in new_recovery_files(files).items() if not data]


class Checker:
    """What a run of a scenario must show, from its dry runs."""

    def __init__(self, scenario, dry_ended, dry_went_on):
        self.scenario = scenario
        self.before = scenario.files
        self.after = dry_ended.files
        self.counts_done = counts_on(dry_went_on.screen) if dry_went_on else None

    def problems(self, ended, went_on, point=None):
        problems = []
        # A sync of a folder after a rename comes when the file is in place:
        # when it fails, the file is there but the disk did not promise to
        # keep its name, and the program says it failed.
        self.folder_sync_failed = point is not None and FOLDER_SYNC.match(point.line.split(None, 1)[1]) is not None
        s = self.scenario
        expected_status = {0}
        if s.name == "recover":
            expected_status.add(1)   # a recovery folder that cannot be read ends the program
        for label, run in (("run", ended), ("second run", went_on)):
            if run is None:
                continue
            if "strace: " in run.errors:
                problems.append(f"strace refused the run: {run.errors.strip()[:200]}")
            if run.status is None:
                problems.append(f"{label} hung")
            elif run.status not in expected_status:
                problems.append(f"{label} ended with status {run.status}")
            if temporaries(run.files):
                problems.append(f"{label} left {temporaries(run.files)}")
        if ended.status == 1 and s.name == "recover":
            if "kivo: cannot read the recovery folder" not in ended.errors:
                problems.append(f"status 1 without saying why: {ended.errors.strip()!r}")
            return problems
        check = getattr(self, "check_" + s.name.replace("-", "_"))
        problems += check(ended, went_on, error_on(ended.screen))
        if went_on is not None and not answers(went_on.screen):
            problems.append("no answer to a typed line afterwards")
        return problems

    def counts(self, went_on):
        return counts_on(went_on.screen) if went_on else None

    def file_is(self, run, name, *choices):
        return run.files.get(name) in choices

    def check_save(self, ended, went_on, error, old):
        problems = []
        new = self.after["work/BRAIN.KV"]
        saved = ended.files.get("work/BRAIN.KV")
        if saved is not None and stamp_free(saved) == stamp_free(new):
            if error and not self.folder_sync_failed:
                problems.append(f"saved, yet the screen says {error!r}")
        elif saved == old:
            if not error:
                problems.append("not saved, and no error shown")
        else:
            problems.append(f"BRAIN.KV is neither the old nor the new file: {saved!r}")
        if self.counts(went_on) != self.counts_done:
            problems.append(f"## shows {self.counts(went_on)}, not {self.counts_done}")
        return problems

    def check_save_over(self, ended, went_on, error):
        return self.check_save(ended, went_on, error, OLD_VOCABULARY)

    def check_save_new(self, ended, went_on, error):
        return self.check_save(ended, went_on, error, None)

    def check_loaded(self, ended, went_on, error, source, counts_before):
        problems = []
        if ended.files.get(source) != self.before[source]:
            problems.append(f"{source} changed")
        counts = self.counts(went_on)
        if counts == self.counts_done and counts != counts_before:
            if error:
                problems.append(f"loaded, yet the screen says {error!r}")
        elif counts == counts_before:
            if not error:
                problems.append("not loaded, and no error shown")
        else:
            problems.append(f"## shows {counts}: neither {counts_before} nor {self.counts_done}")
        problems += empty_recovery_files_left(ended.files)
        return problems

    def check_load(self, ended, went_on, error):
        return self.check_loaded(ended, went_on, error, "work/Brain.kv", (2, 0))

    def check_recover(self, ended, went_on, error):
        return self.check_loaded(ended, went_on, error, "state/kivotalk/" + OLD_RECOVERY, (0, 0))

    def check_text(self, ended, went_on, error):
        problems = []
        counts = self.counts(went_on)
        if ended.files.get("work/Story.txt") != STORY:
            problems.append("Story.txt changed")
        if counts is None:
            problems.append("## shows no counts")
        elif counts != self.counts_done:
            if not error:
                problems.append(f"learned {counts} of {self.counts_done}, and no error shown")
            elif counts[0] > self.counts_done[0] or counts[1] > self.counts_done[1]:
                problems.append(f"learned {counts}, more than the whole file gives ({self.counts_done})")
        return problems

    def check_copy(self, ended, went_on, error):
        problems = []
        comments = ended.files.get("work/COMMENTS.DAT", b"")
        added = comments[len(OLD_COMMENTS):] if comments.startswith(OLD_COMMENTS) else None
        if added == b"":
            if not error:
                problems.append("nothing appended, and no error shown")
        elif added and re.fullmatch(rb"[^\r\n]+\r\n", added):
            if error:
                problems.append(f"the line was appended, yet the screen says {error!r} (a retry would repeat it)")
        else:
            problems.append(f"COMMENTS.DAT is {comments!r}")
        if self.counts(went_on) != self.counts_done:
            problems.append(f"## shows {self.counts(went_on)}, not {self.counts_done}")
        return problems

    def check_new(self, ended, went_on, error):
        problems = []
        counts = self.counts(went_on)
        kept = [data for data in new_recovery_files(ended.files).values() if data]
        if counts == (0, 0):
            if error:
                problems.append(f"erased, yet the screen says {error!r}")
            if not any(b'"HELLO"' in data for data in kept):
                problems.append("erased without a recovery file of the words")
        elif counts == (2, 0):
            if not error:
                problems.append("not erased, and no error shown")
        else:
            problems.append(f"## shows {counts}")
        problems += empty_recovery_files_left(ended.files)
        return problems

    def check_recovery_at_end(self, ended, went_on, error):
        problems = []
        old = "state/kivotalk/" + OLD_RECOVERY
        if ended.files.get(old) != OLD_VOCABULARY:
            problems.append(f"{old} changed or went")
        written = new_recovery_files(ended.files)
        whole = [name for name, data in written.items() if stamp_free(data) == stamp_free(
            next(iter(new_recovery_files(self.after).values())))]
        if whole and self.folder_sync_failed and "could not be kept" in ended.errors:
            pass
        elif whole:
            if "unsaved words kept in" not in ended.errors:
                problems.append(f"kept, but standard error says {ended.errors.strip()!r}")
        elif "could not be kept" not in ended.errors:
            problems.append(f"not kept, and standard error says {ended.errors.strip()!r}")
        for name in written:
            if name not in whole:
                problems.append(f"{name} was left, holding {written[name]!r}")
        return problems


def most_calls(log):
    """Per system call, the most calls of it that one thread made, plus one."""
    seen = {}
    with open(log, encoding="utf-8", errors="replace") as f:
        for line in f:
            match = CALL_LINE.match(line)
            if match and "resumed>" not in line:
                seen[match.groups()[:2]] = seen.get(match.groups()[:2], 0) + 1
    shift = {}
    for (_, call), count in seen.items():
        shift[call] = max(shift.get(call, 0), count + 1)
    return shift


def dry_runs(kivo, scenario, launcher, verbose):
    """The scenario without faults: its points, what its runs show, and the
    launch that keeps the main thread's counts apart."""
    work = tempfile.mkdtemp(prefix="kivo-faults-log.")
    try:
        log = os.path.join(work, "log")
        trace_all = ["-y", "-e", "trace=" + ",".join(FILE_CALLS)]
        _, root = run_scenario(kivo, scenario, scenario.keys, trace_all, log)
        shutil.rmtree(root, ignore_errors=True)
        launch = launcher.prefix(most_calls(log))
        ended, root = run_scenario(kivo, scenario, scenario.keys, trace_all, log, launch)
        shutil.rmtree(root, ignore_errors=True)
        points = injection_points(log, root)
        went_on = None
        if scenario.goes_on:
            went_on, root = run_scenario(kivo, scenario, scenario.keys + GO_ON, [], launch=launch)
            shutil.rmtree(root, ignore_errors=True)
        if verbose:
            for point in points:
                print(f"  point {scenario.name} {point.call}#{point.nth}: {point.line}")
        return points, ended, went_on, launch
    finally:
        shutil.rmtree(work, ignore_errors=True)


def inject(kivo, scenario, launch, point, errno_name):
    options = ["-e", "trace=" + point.call, "-e", f"inject={point.call}:error={errno_name}:when={point.nth}"]
    runs = []
    for keys in [scenario.keys] + ([scenario.keys + GO_ON] if scenario.goes_on else []):
        run, root = run_scenario(kivo, scenario, keys, options, launch=launch)
        shutil.rmtree(root, ignore_errors=True)
        runs.append(run)
    return runs[0], runs[1] if len(runs) > 1 else None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--kivo", required=True)
    parser.add_argument("--errnos", default=",".join(FULL_ERRNOS))
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--only", default="")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("-v", "--verbose", action="store_true")
    options = parser.parse_args()
    if not shutil.which("strace"):
        print("fault_injection: strace is not installed (scripts/install_deps installs it)")
        return 2
    probe = subprocess.run(["strace", "-o", "/dev/null", "true"], capture_output=True, text=True)
    if probe.returncode != 0:
        print(f"fault_injection: skipped, strace cannot trace here: {probe.stderr.strip()}")
        return 77
    kivo = os.path.realpath(options.kivo)
    chosen = [s for s in SCENARIOS if not options.only or s.name in options.only.split(",")]

    jobs = []   # (scenario, checker, launch, point, errno)
    points_total = 0
    build = tempfile.mkdtemp(prefix="kivo-faults-launcher.")
    launcher = Launcher(build)
    for scenario in chosen:
        points, ended, went_on, launch = dry_runs(kivo, scenario, launcher, options.verbose)
        checker = Checker(scenario, ended, went_on)
        # The dry run itself must pass, or nothing after it means anything.
        if checker.problems(ended, went_on) or not points:
            print(f"fault_injection: the {scenario.name} scenario fails without any fault "
                  f"({len(points)} points): {checker.problems(ended, went_on)}")
            return 2
        points_total += len(points)
        per_call = {}
        for point in points:
            if options.quick:
                turn = per_call.get(point.call, 0)
                per_call[point.call] = turn + 1
                errnos = [QUICK_ERRNOS[turn % len(QUICK_ERRNOS)]]
            else:
                errnos = options.errnos.split(",")
            jobs += [(scenario, checker, launch, point, errno_name) for errno_name in errnos]

    failures = 0
    runs = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        futures = {pool.submit(inject, kivo, s, l, p, e): (s, c, p, e) for s, c, l, p, e in jobs}
        for future in concurrent.futures.as_completed(futures):
            scenario, checker, point, errno_name = futures[future]
            ended, went_on = future.result()
            runs += 1 + (went_on is not None)
            problems = checker.problems(ended, went_on, point)
            if problems:
                failures += 1
                print(f"FAIL {scenario.name}: {point.call}#{point.nth} {errno_name} ({point.line[:150]})")
                for problem in problems:
                    print(f"     {problem}")
            elif options.verbose:
                print(f"ok   {scenario.name}: {point.call}#{point.nth} {errno_name}")
    shutil.rmtree(build, ignore_errors=True)
    print(f"fault_injection: {len(chosen)} scenarios, {points_total} points, {len(jobs)} injections "
          f"({runs} runs), {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
