#!/usr/bin/env python3
"""The layering check finds each kind of fault: a copy of the source tree
passes it, and each change below, made to a fresh copy, is reported.
  check_layers_test.py <source root>"""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
SCRIPT = os.path.join(ROOT, "scripts", "check_layers")


def copy_tree(dest):
    """The sources of the tree: its top CMakeLists.txt and source folders."""
    os.makedirs(dest)
    shutil.copy(os.path.join(ROOT, "CMakeLists.txt"), dest)
    for folder in ("runtime", "main", "model", "optics", "potential", "tests", "bench", "scripts"):
        shutil.copytree(os.path.join(ROOT, folder), os.path.join(dest, folder))


def append_line(path, line):
    with open(path, "a", encoding="utf-8") as f:
        f.write(line + "\n")


def replace(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, f"{path}: no '{old}' to change"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


# (what is changed, the change, a text the report must hold)
CASES = [
    ("a test includes a path beginning with ../",
     lambda t: append_line(f"{t}/tests/dipole/fixture.h", '#include "../support/e2e.h"'),
     'includes "../support/e2e.h": a path beginning with ../'),
    ("a library includes ../ into another one",
     lambda t: append_line(f"{t}/model/src/yamaguchi.cpp", '#include "../../optics/include/optics/optics.h"'),
     "a path beginning with ../"),
    ("the model includes the optics, a higher layer",
     lambda t: append_line(f"{t}/model/src/yamaguchi.cpp", '#include "optics/optics.h"'),
     "the library model includes optics/include/optics/optics.h of optics, a higher layer"),
    ("the optics include a private header of the model",
     lambda t: append_line(f"{t}/optics/src/compare.cpp", '#include "spheroidal.h"'),
     "the library optics includes model/src/spheroidal.h, a private header of model"),
    ("a library includes test code",
     lambda t: append_line(f"{t}/potential/src/potential_mod.cpp", '#include "e2e.h"'),
     "the library potential includes tests/support/e2e.h, which belongs to tests"),
    ("the optics use the setup without declaring it",
     lambda t: replace(f"{t}/optics/CMakeLists.txt", "PRIVATE setup model", "PRIVATE model"),
     "optics includes headers of setup but its target optics does not declare setup"),
    ("a declared dependency that is never included",
     lambda t: replace(f"{t}/potential/CMakeLists.txt", "PRIVATE model optics", "PRIVATE setup model optics"),
     "potential links setup but includes none of its headers"),
    ("a public header includes a dependency linked PRIVATE",
     lambda t: replace(f"{t}/optics/CMakeLists.txt", "PUBLIC record runtime PRIVATE", "PUBLIC runtime PRIVATE record"),
     "the public headers of optics include record, which optics links PRIVATE"),
    ("the record library links the setup above it, a cycle",
     lambda t: replace(f"{t}/main/record/CMakeLists.txt", "PUBLIC runtime", "PUBLIC runtime setup"),
     "the libraries depend on each other in a cycle: record -> setup -> record"),
]


def check(tree):
    return subprocess.run([sys.executable, SCRIPT, tree], capture_output=True, text=True)


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tmp:
        clean = os.path.join(tmp, "clean")
        copy_tree(clean)
        r = check(clean)
        if r.returncode != 0:
            print(f"FAIL: the unchanged tree is refused:\n{r.stdout}{r.stderr}")
            failures += 1
        for k, (what, change, expected) in enumerate(CASES):
            tree = os.path.join(tmp, f"case{k}")
            shutil.copytree(clean, tree)
            change(tree)
            r = check(tree)
            if r.returncode != 1 or expected not in r.stdout:
                print(f"FAIL: {what}: status {r.returncode}, expected the report '{expected}', got:\n"
                      f"{r.stdout}{r.stderr}")
                failures += 1
            else:
                print(f"ok: {what}")
            shutil.rmtree(tree)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
