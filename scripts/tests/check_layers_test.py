#!/usr/bin/env python3
"""The layer check over a small tree of its own: one include of each kind it must refuse, and the ones it lets
pass (down a layer, the same layer, a private header of the own folder from its tests, a test helper from a
test)."""
import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "check_layers.py")

README = """# A tree

**Layers.** Down only:

```
app/                   the program
core/ other/
                       the cores
base/                  what every core uses
```
"""

FILES = {
    "app/main.cpp": '#include "core/model.h"\n#include "base/bytes.h"\n',
    "core/model.h": '#include "base/bytes.h"\n#include "other/thing.h"\n',
    "core/model.cpp": '#include "core/model.h"\n#include "core/model_internal.h"\n#include <vector>\n',
    "core/model_internal.h": "",
    "core/tests/model_test.cpp": '#include "core/model_internal.h"\n#include "base/tests/helpers.h"\n',
    "other/thing.h": "",
    "other/uses_private.cpp": '#include "core/model_internal.h"\n',
    "other/bench/bench.cpp": '#include "base/tests/helpers.h"\n',
    "base/bytes.h": "",
    "base/up.cpp": '#include "../core/model.h"\n',
    "base/tests/helpers.h": "",
}


def run(root):
    done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
    return done.returncode, done.stdout


def main():
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, "README.md"), "w") as f:
            f.write(README)
        for path, text in FILES.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        status, out = run(root)
        problems = [line for line in out.splitlines() if not line.startswith("check_layers:")]
        expected = [
            "base/up.cpp:1: includes core/model.h: core/ lies in a layer above base/",
            "other/bench/bench.cpp:1: includes base/tests/helpers.h: only tests include from a tests/ folder",
            "other/uses_private.cpp:1: includes core/model_internal.h: a header private to core/",
        ]
        failures = []
        if status != 1:
            failures.append(f"exit status {status}, not 1")
        if sorted(problems) != expected:
            failures.append("problems found:\n  " + "\n  ".join(problems) + "\nexpected:\n  " + "\n  ".join(expected))
        # The same tree without the three: clean.
        for path in ("base/up.cpp", "other/bench/bench.cpp", "other/uses_private.cpp"):
            os.remove(os.path.join(root, path))
        status, out = run(root)
        if status != 0:
            failures.append("the tree without them still fails:\n" + out)
        if failures:
            print("\n".join(failures))
            return 1
        print("check_layers refuses each kind and passes the rest")
        return 0


if __name__ == "__main__":
    sys.exit(main())
