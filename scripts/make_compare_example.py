#!/usr/bin/env python3
"""Makes the measured-style spectrum of the example examples/compare/.

The "measurement" is a vardolin run itself: the parameters of the example
with slightly larger islands and a slightly higher coverage, on a wider grid
of 1024 photon energies, plus a little Gaussian noise. The example then
compares its own calculation with it, so a user can see the comparison, its
reliance factor and the two-curve plot at work.

    python3 scripts/make_compare_example.py [--bin build/main/vardolin]

Writes examples/compare/measured.dat: five header lines, then 1024 lines of
photon energy (eV) and value. Needs only the Python 3 standard library and a
built program. Deterministic: the noise comes from a fixed seed.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
EXAMPLE = os.path.join(ROOT, "examples", "compare")

N_RECORDS = 1024
SEED = 20261214
NOISE = 0.01  # standard deviation, as a fraction of the largest |value|

# What the measurement differs in from examples/compare/Vardolin.inc.
CHANGES = {
    3: "1.45",        # energy_min: a little below the example's grid
    4: "5.10",        # energy_max: a little above it
    12: "9.2",        # radius_par (nm), 8.8 in the example
    17: "0.42",       # coverage, 0.3922219 in the example
    24: str(N_RECORDS),
    28: "measured_run",
    30: "F",          # no comparison in the measurement itself
}


def parameter_lines(data_dir):
    """The example's parameter file with the measurement's changes."""
    with open(os.path.join(EXAMPLE, "Vardolin.inc")) as f:
        lines = f.read().splitlines()
    if len(lines) < 31:
        sys.exit("examples/compare/Vardolin.inc has fewer than 31 lines")
    lines = lines[:31]
    lines[0] = "'" + data_dir + "'"
    for line_no, value in CHANGES.items():
        lines[line_no - 1] = value
    return lines


def run_program(binary, workdir):
    """Runs the program without a display: the results file is written before
    the plot, which then ends the run."""
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    env["NO_STOP_MESSAGE"] = "1"
    proc = subprocess.run([binary], cwd=workdir, input="n\n", text=True,
                          capture_output=True, env=env, timeout=600)
    results = os.path.join(workdir, "measured_run.dat")
    if not os.path.exists(results):
        sys.stdout.write(proc.stdout)
        sys.stderr.write(proc.stderr)
        sys.exit("the program wrote no results file")
    return results


def read_results(path):
    rows = []
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            fields = line.split()
            rows.append((float(fields[0]), float(fields[1])))
    if len(rows) != N_RECORDS:
        sys.exit("expected %d data rows, found %d" % (N_RECORDS, len(rows)))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bin", default=os.path.join(ROOT, "build", "main", "vardolin"))
    parser.add_argument("--out", default=os.path.join(EXAMPLE, "measured.dat"))
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    if not os.access(args.bin, os.X_OK):
        sys.exit("no program at %s: build it first (scripts/build)" % args.bin)

    workdir = tempfile.mkdtemp(prefix="vardolin-measured-")
    try:
        lines = parameter_lines(os.path.join(ROOT, "data"))
        with open(os.path.join(workdir, "Vardolin.inc"), "w") as f:
            f.write("\n".join(lines) + "\n")
        rows = read_results(run_program(args.bin, workdir))
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    rng = random.Random(SEED)
    scale = NOISE * max(abs(v) for _, v in rows)
    with open(args.out, "w") as f:
        f.write("# Simulated measurement for the comparison example of vardolin\n")
        f.write("# Ag islands on MgO, radius_par 9.2 nm, coverage 0.42, DR, p polarisation\n")
        f.write("# Gaussian noise of %.1f %% of the largest value, seed %d\n"
                % (100 * NOISE, SEED))
        f.write("# Made by scripts/make_compare_example.py\n")
        f.write("#  Energy (eV)      Value\n")
        for e, v in rows:
            f.write("%14.8f %16.8E\n" % (e, v + rng.gauss(0.0, scale)))
    print("wrote %s (%d records)" % (os.path.relpath(args.out, ROOT), len(rows)))


if __name__ == "__main__":
    main()
