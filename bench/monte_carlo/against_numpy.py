#!/usr/bin/python3
"""Monte Carlo trials per second of `korvanex calc`, on one core and on all,
side by side with the same Monte Carlo written in numpy (vectorised,
float64): the same inputs and distributions, the same statistics (mean,
standard deviation, the probabilistically symmetric and the shortest 95 %
coverage interval, the failed trials, a histogram of 40 bins).

    bench/monte_carlo/against_numpy.py build/korvanex [TRIALS]

Each figure is the best of five runs of the whole program or the whole
numpy function, the statistics included.
"""
import os
import subprocess
import sys
import time

import numpy as np

SKID = ["skid-speed", "distance=normal(100,1)", "drag=0.65..0.8"]
# Every one of the nine inputs uncertain, each as it is usually known.
ENERGY = ["energy-speed", "weight1=normal(3000,50)", "weight2=normal(2000,50)", "drag=0.65..0.8",
          "left-front=normal(50,1)", "right-front=normal(50,1)", "right-rear=normal(40,1)",
          "left-rear=normal(40,1)", "sideways=triangular(8,10,12)", "incline=uniform(0,6)"]


def statistics(y, p=0.95):
    worked = y[np.isfinite(y)]
    worked.sort()
    m = worked.size
    q = int(p * m) if p * m == int(p * m) else int(np.floor(p * m + 0.5))
    r = (m - q) // 2 if (m - q) % 2 == 0 else (m - q + 1) // 2
    widths = worked[q:] - worked[:m - q]
    shortest = int(np.argmin(widths))
    np.histogram(worked, bins=40)
    return (worked.mean(), worked.std(ddof=1), worked[r - 1], worked[r + q - 1],
            worked[shortest], worked[shortest + q], y.size - m)


def skid(rng, n):
    distance = rng.normal(100, 1, n)
    drag = rng.uniform(0.65, 0.8, n)
    with np.errstate(invalid="ignore"):
        return np.sqrt(distance * drag) * 5.5


def energy(rng, n):
    w1 = rng.normal(3000, 50, n)
    w2 = rng.normal(2000, 50, n)
    f = rng.uniform(0.65, 0.8, n)
    lf, rf = rng.normal(50, 1, n), rng.normal(50, 1, n)
    rr, lr = rng.normal(40, 1, n), rng.normal(40, 1, n)
    sideways = rng.triangular(8, 10, 12, n)
    incline = rng.uniform(0, 6, n)
    incline = np.where(incline < 3, 0, incline)
    wf, wr = w1 * 0.3, w1 * 0.2
    skids = lf * f * wf + rf * f * wf + rr * f * wr + lr * f * wr
    total = skids + sideways * w2 * f + incline * w1
    with np.errstate(invalid="ignore", divide="ignore"):
        return np.sqrt(total / w1) * 5.5


def best_of(runs, work):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        work()
        best = min(best, time.perf_counter() - start)
    return best


def numpy_seconds(formula, trials):
    rng = np.random.default_rng(1)
    return best_of(5, lambda: statistics(formula(rng, trials)))


def korvanex_seconds(program, arguments, trials, threads):
    command = [program, "calc", *arguments, "--json", "--trials", str(trials), "--threads", str(threads)]
    return best_of(5, lambda: subprocess.run(command, check=True, stdout=subprocess.DEVNULL))


def main():
    program = sys.argv[1]
    trials = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    cores = os.cpu_count()
    print(f"{trials} trials; {cores} cores; numpy {np.__version__}")
    print(f"{'calculation':14} {'numpy':>12} {'1 core':>12} {'x numpy':>8} {'all cores':>12} {'scaling':>8}")
    for name, arguments, formula in (("skid-speed", SKID, skid), ("energy-speed", ENERGY, energy)):
        with_numpy = trials / numpy_seconds(formula, trials)
        one = trials / korvanex_seconds(program, arguments, trials, 1)
        every = trials / korvanex_seconds(program, arguments, trials, cores)
        print(f"{name:14} {with_numpy / 1e6:10.2f} M/s {one / 1e6:8.2f} M/s {one / with_numpy:7.1f}x"
              f" {every / 1e6:8.2f} M/s {every / one / cores:7.2f}")
    print("M/s: million trials per second; scaling: all cores' speed / one core's / cores")


if __name__ == "__main__":
    main()
