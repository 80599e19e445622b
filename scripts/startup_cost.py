#!/usr/bin/env python3
"""What it costs to start Kivotalk: runs `kivo --headless` to the version page
(no input) N times and prints the best CPU time (user + system, from the
kernel's accounting of the finished child) and the smallest peak resident
memory, then the shared libraries such a run maps.

Usage: scripts/startup_cost.py [path/to/kivo] [runs]
"""
import os
import re
import signal
import subprocess
import sys
import tempfile


def cpu_ms_of_one_run(kivo, env):
    """Runs kivo once; returns its CPU time in milliseconds."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, os.devnull, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    pid = os.posix_spawn(kivo, [kivo, "--headless"], env, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{kivo} --headless ended with status {os.waitstatus_to_exitcode(status)}")
    return (usage.ru_utime + usage.ru_stime) * 1000.0


def resident_kb_of_one_run(kivo, env):
    """Peak resident memory in kB, through /usr/bin/time: a child of this
    (much larger) Python process would count the memory it started with."""
    with tempfile.NamedTemporaryFile("r") as report:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report.name, kivo, "--headless"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, env=env, check=True)
        return int(report.read().split()[-1])


def mapped_libraries(kivo, state_dir):
    env = dict(os.environ, XDG_STATE_HOME=state_dir, LD_DEBUG="files")
    run = subprocess.run([kivo, "--headless"], stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, check=True)
    return sorted(set(re.findall(r"file=(\S+)", run.stderr.decode(errors="replace"))))


def main():
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)   # quiet when piped into head
    kivo = sys.argv[1] if len(sys.argv) > 1 else "build/kivo"
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    with tempfile.TemporaryDirectory() as state_dir:
        env = dict(os.environ, XDG_STATE_HOME=state_dir)
        cpu_ms = min(cpu_ms_of_one_run(kivo, env) for _ in range(runs))
        line = f"start to version page, best of {runs}: {cpu_ms:.2f} ms CPU"
        if os.access("/usr/bin/time", os.X_OK):
            resident_kb = min(resident_kb_of_one_run(kivo, env) for _ in range(runs))
            line += f", {resident_kb} kB resident"
        print(line)
        libraries = mapped_libraries(kivo, state_dir)
    print(f"{len(libraries)} shared libraries mapped: {' '.join(libraries)}")


if __name__ == "__main__":
    main()
