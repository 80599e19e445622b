#!/usr/bin/env python3
"""The layer check (include_layers.py) on small trees made for each case."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SCRIPT = HERE / "include_layers.py"

# A tree that keeps the layers: each file includes only its own layer or
# layers below it, and a header beside its file by its bare name.
CLEAN = {
    "console/text_screen.h": "#pragma once\n",
    "console/text_screen.cpp": '#include "console/text_screen.h"\n#include <string>\n',
    "engine/learner.h": '#include "console/text_screen.h"\n',
    "storage/record_file.h": '#include "engine/learner.h"\n',
    "storage/record_file.cpp": '#include "record_file.h"\n#include "kivo_version.h"\n',
    "engine/conversation_state.h": '#include "storage/record_file.h"\n',
    "shell/screens.h": '#include "engine/conversation_state.h"\n',
    "engine/program.cpp": '#include "shell/screens.h"\n',
    "frontends/main.cpp": '  #  include "engine/program.h"\n#include "frontends/font/font.h"\n',
}


def run_check(tree):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            (Path(root) / path).parent.mkdir(parents=True, exist_ok=True)
            (Path(root) / path).write_text(text)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return result.returncode, result.stdout


class IncludeLayers(unittest.TestCase):
    def test_a_tree_that_keeps_the_layers_passes(self):
        status, output = run_check(CLEAN)
        self.assertEqual((status, output), (0, "layers hold: no upward include, no include cycle\n"))

    def test_each_upward_include_is_named(self):
        cases = {
            "console reaching the core": ("console/keyboard.cpp", '#include "engine/learner.h"\n',
                                          "console/keyboard.cpp (console) includes engine/learner.h (core)"),
            "storage reaching the state": ("storage/atomic_save.cpp", '#include "engine/program_end.h"\n',
                                           "storage/atomic_save.cpp (storage) includes engine/program_end.h (state)"),
            "the loop's rest is above the shell": ("shell/errors.h", '#include "engine/startup.h"\n',
                                                   "shell/errors.h (shell) includes engine/startup.h (program)"),
            "front-ends never reach the shell": ("frontends/web_frontend.cpp", '#include "shell/screens.h"\n',
                                                 "frontends/web_frontend.cpp (frontends) includes shell/screens.h (shell)"),
            "a header of no layer": ("engine/reply.cpp", '#include "third_party/x.h"\n',
                                     "engine/reply.cpp includes third_party/x.h, which belongs to no layer"),
        }
        for name, (path, text, expected) in cases.items():
            with self.subTest(name):
                status, output = run_check({**CLEAN, path: text})
                self.assertEqual(status, 1)
                self.assertIn(expected + "\n", output)
                self.assertTrue(output.endswith("1 violation(s)\n"), output)

    def test_every_violation_is_printed(self):
        status, output = run_check({**CLEAN, "console/a.cpp": '#include "shell/screens.h"\n#include "frontends/x.h"\n'})
        self.assertEqual(status, 1)
        self.assertIn("console/a.cpp (console) includes shell/screens.h (shell)\n", output)
        self.assertIn("console/a.cpp (console) includes frontends/x.h (frontends)\n", output)

    def test_an_include_cycle_is_named_as_its_chain(self):
        # Three units of one layer: a.cpp -> b.h, b.cpp -> c.h, c.h -> a.h
        tree = {**CLEAN,
                "storage/a.h": "", "storage/a.cpp": '#include "storage/a.h"\n#include "storage/b.h"\n',
                "storage/b.h": "", "storage/b.cpp": '#include "storage/c.h"\n',
                "storage/c.h": '#include "a.h"\n'}
        status, output = run_check(tree)
        self.assertEqual(status, 1)
        self.assertEqual(output, "include cycle: storage/a.cpp -> storage/b.h, storage/b.cpp -> storage/c.h, "
                                 "storage/c.h -> storage/a.h\n1 violation(s)\n")

    def test_a_unit_that_includes_its_own_header_is_no_cycle(self):
        status, _ = run_check({**CLEAN, "shell/errors.h": '#include "shell/errors.h"\n',
                               "shell/errors.cpp": '#include "shell/errors.h"\n'})
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
