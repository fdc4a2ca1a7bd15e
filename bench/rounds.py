# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the rounds that hyperfine_rounds (bench/lib.sh) wrote."""
import glob
import json
import statistics


def load(out):
    """Each round's median time of each command, in seconds."""
    return [{r["command"]: r["median"] for r in json.load(open(path))["results"]}
            for path in sorted(glob.glob(f"{out}-*.json"))]


def median_time(rounds, command):
    return statistics.median(r[command] for r in rounds)


def ratios(rounds, numerator, denominator):
    """The ratio in each round, smallest first."""
    return sorted(r[numerator] / r[denominator] for r in rounds)
