#!/usr/bin/env python3
"""Generates the dielectric tables (data/*.nk) and the free-electron data of the
finite-size correction (data/Finite_Size/*.dat) that ship with vardolin.

Usage:  python3 scripts/make_materials.py [--out DIR]

DIR defaults to the data/ folder beside this script's folder. The output is
fully determined by the numbers below (Python standard library, double
precision, no randomness), so running the script again reproduces the
committed files byte for byte. data/README.md lists the sources, the
parameters and the validity range of every material.

Table layout (read in free format by the program):
  line 1:        kind x1 x2 N   (kind 1: abscissas are photon energies in eV)
  lines 2..N+1:  n k            (refractive index, extinction coefficient at
                                 E_j = x1 + (j-1)(x2-x1)/(N-1))
"""

import argparse
import math
import os
import sys

HC_EV_UM = 1.23984198  # photon energy (eV) times vacuum wavelength (um)

# --------------------------------------------------------------------------
# Metals: measured optical constants of P. B. Johnson and R. W. Christy,
# "Optical constants of the noble metals", Phys. Rev. B 6, 4370-4379 (1972),
# doi:10.1103/PhysRevB.6.4370 (evaporated films, room temperature).
# Columns: vacuum wavelength (um), n, k; 49 points per metal, 6.60-0.64 eV.
# --------------------------------------------------------------------------
JOHNSON_CHRISTY = {
    "ag": """
0.1879 1.07 1.212
0.1916 1.10 1.232
0.1953 1.12 1.255
0.1993 1.14 1.277
0.2033 1.15 1.296
0.2073 1.18 1.312
0.2119 1.20 1.325
0.2164 1.22 1.336
0.2214 1.25 1.342
0.2262 1.26 1.344
0.2313 1.28 1.357
0.2371 1.28 1.367
0.2426 1.30 1.378
0.2490 1.31 1.389
0.2551 1.33 1.393
0.2616 1.35 1.387
0.2689 1.38 1.372
0.2761 1.41 1.331
0.2844 1.41 1.264
0.2924 1.39 1.161
0.3009 1.34 0.964
0.3107 1.13 0.616
0.3204 0.81 0.392
0.3315 0.17 0.829
0.3425 0.14 1.142
0.3542 0.10 1.419
0.3679 0.07 1.657
0.3815 0.05 1.864
0.3974 0.05 2.070
0.4133 0.05 2.275
0.4305 0.04 2.462
0.4509 0.04 2.657
0.4714 0.05 2.869
0.4959 0.05 3.093
0.5209 0.05 3.324
0.5486 0.06 3.586
0.5821 0.05 3.858
0.6168 0.06 4.152
0.6595 0.05 4.483
0.7045 0.04 4.838
0.7560 0.03 5.242
0.8211 0.04 5.727
0.8920 0.04 6.312
0.9840 0.04 6.992
1.0880 0.04 7.795
1.2160 0.09 8.828
1.3930 0.13 10.10
1.6100 0.15 11.85
1.9370 0.24 14.08
""",
    "au": """
0.1879 1.28 1.188
0.1916 1.32 1.203
0.1953 1.34 1.226
0.1993 1.33 1.251
0.2033 1.33 1.277
0.2073 1.30 1.304
0.2119 1.30 1.350
0.2164 1.30 1.387
0.2214 1.30 1.427
0.2262 1.31 1.460
0.2313 1.30 1.497
0.2371 1.32 1.536
0.2426 1.32 1.577
0.2490 1.33 1.631
0.2551 1.33 1.688
0.2616 1.35 1.749
0.2689 1.38 1.803
0.2761 1.43 1.847
0.2844 1.47 1.869
0.2924 1.49 1.878
0.3009 1.53 1.889
0.3107 1.53 1.893
0.3204 1.54 1.898
0.3315 1.48 1.883
0.3425 1.48 1.871
0.3542 1.50 1.866
0.3679 1.48 1.895
0.3815 1.46 1.933
0.3974 1.47 1.952
0.4133 1.46 1.958
0.4305 1.45 1.948
0.4509 1.38 1.914
0.4714 1.31 1.849
0.4959 1.04 1.833
0.5209 0.62 2.081
0.5486 0.43 2.455
0.5821 0.29 2.863
0.6168 0.21 3.272
0.6595 0.14 3.697
0.7045 0.13 4.103
0.7560 0.14 4.542
0.8211 0.16 5.083
0.8920 0.17 5.663
0.9840 0.22 6.350
1.0880 0.27 7.150
1.2160 0.35 8.145
1.3930 0.43 9.519
1.6100 0.56 11.21
1.9370 0.92 13.78
""",
    "cu": """
0.1879 0.94 1.337
0.1916 0.95 1.388
0.1953 0.97 1.440
0.1993 0.98 1.493
0.2033 0.99 1.550
0.2073 1.01 1.599
0.2119 1.04 1.651
0.2164 1.08 1.699
0.2214 1.13 1.737
0.2262 1.18 1.768
0.2313 1.23 1.792
0.2371 1.28 1.802
0.2426 1.34 1.799
0.2490 1.37 1.783
0.2551 1.41 1.741
0.2616 1.41 1.691
0.2689 1.45 1.668
0.2761 1.46 1.646
0.2844 1.45 1.633
0.2924 1.42 1.633
0.3009 1.40 1.679
0.3107 1.38 1.729
0.3204 1.38 1.783
0.3315 1.34 1.821
0.3425 1.36 1.864
0.3542 1.37 1.916
0.3679 1.36 1.975
0.3815 1.33 2.045
0.3974 1.32 2.116
0.4133 1.28 2.207
0.4305 1.25 2.305
0.4509 1.24 2.397
0.4714 1.25 2.483
0.4959 1.22 2.564
0.5209 1.18 2.608
0.5486 1.02 2.577
0.5821 0.70 2.704
0.6168 0.30 3.205
0.6595 0.22 3.747
0.7045 0.21 4.205
0.7560 0.24 4.665
0.8211 0.26 5.180
0.8920 0.30 5.768
0.9840 0.32 6.421
1.0880 0.36 7.217
1.2160 0.48 8.245
1.3930 0.60 9.439
1.6100 0.76 11.12
1.9370 1.09 13.43
""",
}

# Energy grids (first eV, last eV, records): 0.01 eV steps.
METAL_GRID = (0.60, 6.59, 600)
OXIDE_GRID = (0.50, 6.60, 611)
TIO2_GRID = (0.82, 2.88, 207)  # DeVore fit range only: 1.53 um to 0.43 um


def grid(first, last, count):
    """Abscissas exactly as the program rebuilds them from the header."""
    step = (last - first) / (count - 1)
    return [(j - 1) * step + first for j in range(1, count + 1)]


# ----------------------------------------------------- complex square root
def nk_from_eps(e1, e2):
    """Principal square root of eps = e1 + i e2 (e2 >= 0): n >= 0, k >= 0."""
    mod = math.hypot(e1, e2)
    if e1 >= 0.0:
        n = math.sqrt(0.5 * (mod + e1))
        k = e2 / (2.0 * n) if n > 0.0 else 0.0
    else:
        k = math.sqrt(0.5 * (mod - e1))
        n = e2 / (2.0 * k)
    return n, k


# ------------------------------------- shape-preserving (PCHIP) interpolation
def pchip_slopes(x, y):
    """Fritsch-Carlson slopes with the Fritsch-Butland weighted harmonic mean
    inside and the shape-preserving three-point formula at both ends."""
    m = len(x)
    h = [x[i + 1] - x[i] for i in range(m - 1)]
    delta = [(y[i + 1] - y[i]) / h[i] for i in range(m - 1)]
    d = [0.0] * m
    for i in range(1, m - 1):
        if delta[i - 1] * delta[i] <= 0.0:
            d[i] = 0.0
        else:
            w1 = 2.0 * h[i] + h[i - 1]
            w2 = h[i] + 2.0 * h[i - 1]
            d[i] = (w1 + w2) / (w1 / delta[i - 1] + w2 / delta[i])

    def end(h0, h1, m0, m1):
        s = ((2.0 * h0 + h1) * m0 - h0 * m1) / (h0 + h1)
        if s * m0 <= 0.0:
            return 0.0
        if m0 * m1 <= 0.0 and abs(s) > abs(3.0 * m0):
            return 3.0 * m0
        return s

    d[0] = end(h[0], h[1], delta[0], delta[1])
    d[m - 1] = end(h[m - 2], h[m - 3], delta[m - 2], delta[m - 3])
    return d


def pchip_eval(x, y, d, t):
    """Value of the piecewise cubic Hermite interpolant at t (x[0] <= t <= x[-1])."""
    lo, hi = 0, len(x) - 1
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if x[mid] <= t:
            lo = mid
        else:
            hi = mid
    hh = x[hi] - x[lo]
    s = (t - x[lo]) / hh
    h00 = (1.0 + 2.0 * s) * (1.0 - s) ** 2
    h10 = s * (1.0 - s) ** 2
    h01 = s * s * (3.0 - 2.0 * s)
    h11 = s * s * (s - 1.0)
    return h00 * y[lo] + h10 * hh * d[lo] + h01 * y[hi] + h11 * hh * d[hi]


def metal_table(name):
    rows = [tuple(float(v) for v in line.split())
            for line in JOHNSON_CHRISTY[name].strip().splitlines()]
    rows.sort(key=lambda r: HC_EV_UM / r[0])          # rising energy
    e = [HC_EV_UM / r[0] for r in rows]
    n = [r[1] for r in rows]
    k = [r[2] for r in rows]
    dn = pchip_slopes(e, n)
    dk = pchip_slopes(e, k)

    # Below the lowest measured energy: a free-electron (Drude) continuation
    # eps = 1 - wp^2 / (E (E + i g)) through the lowest measured point.
    e0 = e[0]
    eps1 = n[0] ** 2 - k[0] ** 2
    eps2 = 2.0 * n[0] * k[0]
    g = e0 * eps2 / (1.0 - eps1)
    wp2 = (1.0 - eps1) * (e0 * e0 + g * g)

    out = []
    for en in grid(*METAL_GRID):
        if en < e0:
            den = en * en + g * g
            out.append(nk_from_eps(1.0 - wp2 / den, wp2 * g / (en * den)))
        else:
            t = min(en, e[-1])
            out.append((pchip_eval(e, n, dn, t), pchip_eval(e, k, dk, t)))
    return METAL_GRID, out


# ------------------------------------------------- oxides: Sellmeier fits
def n2_mgo(lam):
    """Stephens & Malitson 1952, 0.36-5.4 um."""
    l2 = lam * lam
    return (2.956362 + 0.02195770 / (l2 - 0.01428322)
            - 0.01062387 * l2 - 0.0000204968 * l2 * l2)


def sellmeier(terms):
    def n2(lam):
        l2 = lam * lam
        return 1.0 + sum(b * l2 / (l2 - c * c) for b, c in terms)
    return n2


n2_al2o3 = sellmeier([(1.4313493, 0.0726631), (0.65054713, 0.1193242),
                      (5.3414021, 18.028251)])     # Malitson & Dodge 1972, o-ray
n2_sio2 = sellmeier([(0.6961663, 0.0684043), (0.4079426, 0.1162414),
                     (0.8974794, 9.896161)])       # Malitson 1965


def n2_tio2(lam):
    """DeVore 1951, rutile ordinary ray, 0.43-1.53 um."""
    return 5.913 + 0.2441 / (lam * lam - 0.0803)


def transparent_table(n2, energies):
    out = []
    for en in grid(*energies):
        out.append(nk_from_eps(n2(HC_EV_UM / en), 0.0))
    return energies, out


# ------------------------------------- free-electron values of the metals
# Plasma energy sqrt(f0)*wp and damping G0 of the Drude term of the
# Lorentz-Drude fits of Rakic et al., Appl. Opt. 37, 5271 (1998); Fermi
# velocities of the free-electron model (Ashcroft & Mermin 1976).
HBAR_EV_S = 6.582122e-16
DRUDE = {
    #      wp (eV), f0,   G0 (eV), vF (m/s)
    "ag": (9.01, 0.845, 0.048, 1.39e6),
    "au": (9.03, 0.760, 0.053, 1.40e6),
    "cu": (10.83, 0.575, 0.030, 1.57e6),
}


def finite_size_values(name):
    wp, f0, g0, vf = DRUDE[name]
    return [
        math.sqrt(f0) * wp,       # plasma energy of the free electrons, eV
        g0,                       # bulk damping, eV
        HBAR_EV_S * vf * 1.0e9,   # hbar vF, eV nm
        0.0,                      # surface term, eV^2 nm (none supplied)
        0.0,                      # d(plasma energy)/dT, eV/K (none supplied)
    ]


# ---------------------------------------------------------------- output
def number(x):
    s = "%.8f" % x
    return "0.00000000" if s == "-0.00000000" else s


def write_table(path, energies, rows):
    first, last, count = energies
    assert len(rows) == count
    lines = ["1 %.2f %.2f %d" % (first, last, count)]
    for n, k in rows:
        assert n >= 0.0 and k >= 0.0
        lines.append("%s %s" % (number(n), number(k)))
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "data"),
                        help="output directory (default: the data folder)")
    args = parser.parse_args(argv)
    out = args.out
    os.makedirs(os.path.join(out, "Finite_Size"), exist_ok=True)

    for name in ("ag", "au", "cu"):
        write_table(os.path.join(out, name + ".nk"), *metal_table(name))
    write_table(os.path.join(out, "mgo.nk"), *transparent_table(n2_mgo, OXIDE_GRID))
    write_table(os.path.join(out, "al2o3.nk"), *transparent_table(n2_al2o3, OXIDE_GRID))
    write_table(os.path.join(out, "sio2.nk"), *transparent_table(n2_sio2, OXIDE_GRID))
    write_table(os.path.join(out, "tio2.nk"), *transparent_table(n2_tio2, TIO2_GRID))

    for name in ("ag", "au", "cu"):
        with open(os.path.join(out, "Finite_Size", name + ".dat"), "w", newline="\n") as f:
            f.write("".join("%.6f\n" % v for v in finite_size_values(name)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
