#!/usr/bin/env python3
"""Holds the benchmarks' size ratios to their goals in counted instructions.

Each line of the table (bench/counted_ratios.txt) names a benchmark, a small
run and a large run of it, and a goal. Every run goes once under callgrind
with TARVO_COUNTED_RUN set (one repetition, no minimum time): the counters
are zeroed where its timed loop starts or resumes and written out where it
pauses or ends, so the sum of those counts is the instructions of the
iterations timed. The ratio of the large run's instructions an iteration to
the small run's is printed beside its goal; a count does not move with the
machine's load, as a time does.

Usage: counted_ratios.py BENCH_DIR [TABLE]; BENCHES="a b" counts only the
lines of bench_a and bench_b. Exits 1 when a goal is missed or
a run could not be counted.
"""
import concurrent.futures
import glob
import json
import os
import subprocess
import sys
import tempfile

# What valgrind names the timed loop's edges by.
LOOP_RESUMES = "benchmark::State::ResumeTiming()"
LOOP_PAUSES = "benchmark::State::PauseTiming()"
PAUSE_TRIGGER = "desc: Trigger: --dump-before=" + LOOP_PAUSES
# A hung run is stopped after this long; no run of the table comes near it.
RUN_TIMEOUT_S = 3600


def readTable(path):
    lines = []
    with open(path) as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            words = text.split(None, 4)
            if len(words) != 5:
                sys.exit("%s:%d: wants: benchmark small-run large-run goal what" % (path, number))
            bench, small, large, goal, what = words
            lines.append((bench, small, large, float(goal), what))
    return lines


def countRun(benchDir, bench, run, work):
    """Instructions an iteration of the timed loop of run, or an error text."""
    out = os.path.join(work, "cg")
    runs = os.path.join(work, "runs.json")
    cmd = ["valgrind", "--tool=callgrind", "--zero-before=" + LOOP_RESUMES, "--dump-before=" + LOOP_PAUSES,
           "--callgrind-out-file=" + out, os.path.join(benchDir, bench), "--benchmark_filter=^" + run,
           "--benchmark_min_time=0.000000001", "--benchmark_enable_random_interleaving=false",
           "--benchmark_out=" + runs, "--benchmark_out_format=json"]
    env = dict(os.environ, TARVO_COUNTED_RUN="1")
    with open(os.path.join(work, "log"), "w") as log:
        try:
            subprocess.run(cmd, stdout=log, stderr=subprocess.STDOUT, env=env, cwd=work, timeout=RUN_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            return "no end within %d s" % RUN_TIMEOUT_S
    try:
        with open(runs) as f:
            reported = [b for b in json.load(f).get("benchmarks", []) if b.get("run_type") == "iteration"]
    except (OSError, ValueError) as e:
        return "no run report (%s); see %s" % (e, os.path.join(work, "log"))
    if not reported:
        return "no run matched"
    for b in reported:
        if b.get("error_occurred"):
            return "%s: %s" % (b["name"], b.get("error_message", "error"))
        if "/min_time:" in b["name"]:
            # Its iterations were chosen by timing: runs that no report counts.
            return "%s runs for a minimum time in a counted run" % b["name"]
    iterations = sum(b["iterations"] for b in reported)
    total, pauses = 0, 0
    for dump in glob.glob(out + ".*"):
        with open(dump) as f:
            text = f.read().splitlines()
        if PAUSE_TRIGGER not in text:
            continue
        for line in text:
            if line.startswith("summary:"):
                total += int(line.split()[1])
                pauses += 1
    if pauses < len(reported):
        return "%d timed loops counted for %d runs" % (pauses, len(reported))
    return total / iterations


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: counted_ratios.py BENCH_DIR [TABLE]")
    benchDir = os.path.abspath(sys.argv[1])
    table = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), "counted_ratios.txt")
    lines = readTable(table)
    # scripts/bench.sh's BENCHES ("a b" for bench_a and bench_b) picks lines.
    if os.environ.get("BENCHES"):
        wanted = {"bench_" + name for name in os.environ["BENCHES"].split()}
        lines = [line for line in lines if line[0] in wanted]
    # The large runs take longest: they start first.
    runs = list(dict.fromkeys([(b, l) for b, _, l, _, _ in lines] + [(b, s) for b, s, _, _, _ in lines]))
    counts = {}
    with tempfile.TemporaryDirectory(prefix="counted_ratios") as top:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 1) as pool:
            jobs = {}
            for i, (bench, run) in enumerate(runs):
                work = os.path.join(top, str(i))
                os.mkdir(work)
                jobs[(bench, run)] = pool.submit(countRun, benchDir, bench, run, work)
            for key, job in jobs.items():
                counts[key] = job.result()
        failed = 0
        for bench, small, large, goal, what in lines:
            s, l = counts[(bench, small)], counts[(bench, large)]
            bad = [("%s %s: %s" % (bench, r, c)) for r, c in ((small, s), (large, l)) if isinstance(c, str)]
            if bad:
                print("instruction ratio (%s): not counted: %s MISSED" % (what, "; ".join(bad)))
                failed += 1
                continue
            ratio = l / s
            missed = round(ratio, 2) > goal
            failed += missed
            print("instruction ratio (%s): %.2f (needs <= %.2f), %.0f and %.0f instructions an iteration%s"
                  % (what, ratio, goal, s, l, " MISSED" if missed else ""))
    if failed:
        print("%d counted goal%s missed" % (failed, "" if failed == 1 else "s"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
