# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the rounds that hyperfine_rounds (bench/lib.sh) wrote.

As a program: rounds.py hidden-verdict OUT ITEMS LIMIT LABEL prints the hidden and plain runs'
figures and exits 1 when hidden / plain is over LIMIT."""
import glob
import json
import statistics
import sys


def load(out):
    """Each round's median time of each command, in seconds."""
    return [{r["command"]: r["median"] for r in json.load(open(path))["results"]}
            for path in sorted(glob.glob(f"{out}-*.json"))]


def median_time(rounds, command):
    return statistics.median(r[command] for r in rounds)


def ratios(rounds, numerator, denominator):
    """The ratio in each round, smallest first."""
    return sorted(r[numerator] / r[denominator] for r in rounds)


def hidden_verdict(out, items, limit, label):
    measured = load(out)
    plain, hidden = median_time(measured, "plain"), median_time(measured, "hidden")
    each = ratios(measured, "hidden", "plain")
    ratio = statistics.median(each)
    print(f"{label}, {items} plain items:  {plain * 1000:.2f} ms (median)")
    print(f"{label}, {items} hidden items: {hidden * 1000:.2f} ms (median)")
    print(f"hidden / plain per round: {', '.join(f'{r:.2f}' for r in each)}")
    print(f"hidden / plain: {ratio:.2f}x (target <= {limit:.2f}x): "
          f"{'pass' if ratio <= limit else 'FAIL'}")
    return ratio <= limit


if __name__ == "__main__" and sys.argv[1:2] == ["hidden-verdict"]:
    sys.exit(0 if hidden_verdict(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]),
                                 sys.argv[5]) else 1)
