#!/usr/bin/env python3
"""Times whole yunjing runs against curl and wget on the benchmark's site.

Usage: run_cases.py --yunjing BIN --root ROOT --direct ORIGIN --delayed ORIGIN
                    [--runs N] [--cases a,b,c1,c2] [--json FILE]

Each case runs yunjing and its anchor client alternately, once each to warm up
and then N times each, into an emptied output folder, and checks every saved
picture byte for byte against the served file (outside the timed part). Times
are wall-clock medians of whole processes; memory is the peak resident set of
the process (getrusage of the child).
"""

import argparse
import filecmp
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import threading
import time

RUN_TIMEOUT_S = 300


class Case:
    def __init__(self, key, title, page, pictures, yunjing_extra, anchor, anchor_name, target,
                 note=""):
        self.key = key
        self.title = title
        self.page = page  # page name under the origin
        self.pictures = pictures  # served folder name
        self.yunjing_extra = yunjing_extra
        self.anchor = anchor  # function(out_dir) -> (argv, cwd)
        self.anchor_name = anchor_name
        self.target = target
        self.note = note


def child_environment():
    """No proxy from the caller's environment may sit between the clients and 127.0.0.1."""
    env = {k: v for k, v in os.environ.items() if "proxy" not in k.lower()}
    env["no_proxy"] = env["NO_PROXY"] = "127.0.0.1,localhost"
    env["LC_ALL"] = "C.UTF-8"
    return env


# GNU time reports the peak resident set of the command alone. Python's own
# getrusage of a child is no use here: Linux keeps the larger resident set of
# the forking Python process across exec.
GNU_TIME = "/usr/bin/time"


def run_once(argv, cwd, env, err_path):
    """Runs argv to its end (killed after RUN_TIMEOUT_S); returns (seconds,
    (peak RSS in MiB, CPU seconds) or None, exit status, end of its error output)."""
    memory_path = err_path + ".rss"
    if os.access(GNU_TIME, os.X_OK):
        argv = [GNU_TIME, "-f", "%M %U %S", "-o", memory_path, "--"] + argv
    with open(err_path, "wb") as err:
        start = time.perf_counter()
        process = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=err,
                                   start_new_session=True)
        # The whole group: under GNU time the command is a grandchild.
        kill = lambda: os.killpg(process.pid, signal.SIGKILL)
        timer = threading.Timer(RUN_TIMEOUT_S, kill)
        timer.start()
        try:
            status = process.wait()
        except BaseException:
            kill()
            process.wait()
            raise
        finally:
            timer.cancel()
        elapsed = time.perf_counter() - start
    with open(err_path, "rb") as err:
        tail = err.read()[-400:].decode("utf-8", "replace").strip()
    if elapsed >= RUN_TIMEOUT_S:
        tail = f"killed after {RUN_TIMEOUT_S} s. " + tail
    usage = None
    try:
        with open(memory_path) as report:
            # The last line holds the figures; an earlier one may say the command failed.
            kib, user, system = report.read().splitlines()[-1].split()
        usage = (int(kib) / 1024.0, float(user) + float(system))
        os.remove(memory_path)
    except (OSError, ValueError, IndexError):
        pass
    return elapsed, usage, status, tail


def saved_pictures(out_dir):
    """Every file below out_dir, by name (the anchors write flat, yunjing into a title folder)."""
    found = {}
    for folder, _, files in os.walk(out_dir):
        for name in files:
            found.setdefault(name, []).append(os.path.join(folder, name))
    return found


def check_output(out_dir, served, by_number):
    """Empty text when every served picture was saved intact, else what is wrong.
    by_number: yunjing names pictures 1.jpg, 2.jpg, ... in page order."""
    found = saved_pictures(out_dir)
    for number, source in enumerate(served, 1):
        name = f"{number}.jpg" if by_number else os.path.basename(source)
        paths = found.get(name, [])
        if len(paths) != 1:
            return f"{name}: {len(paths)} copies"
        if os.path.getsize(paths[0]) != os.path.getsize(source):
            return f"{name}: {os.path.getsize(paths[0])} bytes, served {os.path.getsize(source)}"
        if not filecmp.cmp(paths[0], source, shallow=False):
            return f"{name}: content differs from the served file"
    leftovers = [n for n in found if n.endswith(".tmp")]
    if leftovers:
        return f"partial files left: {', '.join(sorted(leftovers)[:3])}"
    return ""


def fresh_folder(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def supports_option(binary, option):
    try:
        result = subprocess.run([binary, "--help"], capture_output=True, timeout=10,
                                env=child_environment())
    except (OSError, subprocess.TimeoutExpired):
        return False
    return option.encode() in result.stdout + result.stderr


def measure(case, args, env, work):
    served_dir = os.path.join(args.root, "site", case.pictures)
    served = sorted(os.path.join(served_dir, n) for n in os.listdir(served_dir)
                    if n.endswith(".jpg"))
    origin = args.delayed if case.key.startswith("c") else args.direct
    out_dir = os.path.join(work, "out")
    err_path = os.path.join(work, "stderr.txt")
    yunjing = ([args.yunjing, "--quiet", "--site-domain", "127.0.0.1", "--dir", out_dir] +
               case.yunjing_extra + [f"{origin}/{case.page}"])
    sides = {"yunjing": [], "anchor": []}
    result = {"case": case.key, "title": case.title, "anchor_client": case.anchor_name,
              "target": case.target, "note": case.note, "failure": ""}
    for round_number in range(args.runs + 1):  # round 0 warms up
        for side in ("yunjing", "anchor"):
            fresh_folder(out_dir)
            if side == "yunjing":
                argv, cwd = yunjing, out_dir
            else:
                argv, cwd = case.anchor(out_dir)
            seconds, usage, status, tail = run_once(argv, cwd, env, err_path)
            problem = f"exit status {status}: {tail}" if status != 0 else ""
            if not problem:
                problem = check_output(out_dir, served, by_number=(side == "yunjing"))
            if problem:
                result["failure"] = f"{side}: {problem}"
                return result
            if round_number > 0:
                sides[side].append((seconds, usage))
    for side, runs in sides.items():
        result[side] = {
            "median_s": statistics.median(s for s, _ in runs),
            "min_s": min(s for s, _ in runs),
            "max_s": max(s for s, _ in runs),
            "peak_mib": max((u[0] for _, u in runs if u), default=None),
            "median_cpu_s": statistics.median(u[1] for _, u in runs) if all(
                u for _, u in runs) else None,
        }
    result["ratio"] = result["yunjing"]["median_s"] / result["anchor"]["median_s"]
    fresh_folder(out_dir)
    return result


def mebibytes(value):
    return "?" if value is None else f"{value:.1f} MiB"


def seconds(value):
    return "?" if value is None else f"{value:.2f} s"


def print_table(results, runs, load_before):
    print()
    print(f"Whole-process medians of {runs} runs each (after one warm-up run each); "
          f"load average {load_before:.1f} before, {os.getloadavg()[0]:.1f} after, "
          f"{os.cpu_count()} CPUs")
    header = ("case", "yunjing", "anchor", "ratio", "target", "yunjing peak", "anchor peak",
              "cpu yunjing/anchor")
    rows = [header]
    for r in results:
        name = f"{r['case']} {r['title']}"
        if r["failure"]:
            rows.append((name, "FAILED", r["anchor_client"], "-", f"<= {r['target']}", "-", "-",
                         "-"))
            continue
        y, a = r["yunjing"], r["anchor"]
        verdict = "ok" if r["ratio"] <= r["target"] else "MISSED"
        memory = mebibytes(y["peak_mib"])
        if r.get("memory_target") and y["peak_mib"] is not None:
            memory += " ok" if y["peak_mib"] <= r["memory_target"] else " MISSED"
            memory += f" (<= {r['memory_target']})"
        rows.append((name, f"{y['median_s']:.3f} s", f"{a['median_s']:.3f} s {r['anchor_client']}",
                     f"{r['ratio']:.2f} {verdict}", f"<= {r['target']}", memory,
                     mebibytes(a["peak_mib"]),
                     f"{seconds(y['median_cpu_s'])} / {seconds(a['median_cpu_s'])}"))
    widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
    for index, row in enumerate(rows):
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))
    for r in results:
        if r["failure"]:
            print(f"{r['case']} failed: {r['failure']}")
        if r["note"]:
            print(f"{r['case']}: {r['note']}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--yunjing", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--direct", required=True, help="origin of the web server")
    parser.add_argument("--delayed", required=True, help="origin of the delaying proxy")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--cases", default="a,b,c1,c2")
    parser.add_argument("--json", help="also write the figures to this file")
    args = parser.parse_args()

    lists = os.path.join(args.root, "lists")
    big_list = open(os.path.join(lists, "big.txt")).read().split()
    delayed_list = open(os.path.join(lists, "delayed.txt")).read().split()
    cases = [
        Case("a", "one 256 MiB picture, loopback", "big.html", "big", [],
             lambda out: (["curl", "-s", "-o", os.path.join(out, "1.jpg")] + big_list, out),
             "curl", 0.8, "peak memory target of yunjing: <= 15 MiB"),
        Case("b", "100 x 100 KB, loopback", "many.html", "many", [],
             lambda out: (["wget", "-q", "-P", out, "-i", os.path.join(lists, "many.txt")], out),
             "wget -i", 1.2),
        Case("c1", "60 x 100 KB, 40 ms RTT, one at a time", "delayed.html", "delayed", [],
             lambda out: (["wget", "-q", "-P", out, "-i", os.path.join(lists, "delayed.txt")],
                          out),
             "wget -i (kept connection)", 1.1,
             "yunjing's time includes fetching the article page through the proxy"),
        Case("c2", "60 x 100 KB, 40 ms RTT, 6 at once", "delayed.html", "delayed",
             ["--jobs", "6"],
             lambda out: (["curl", "-s", "-Z", "--parallel-max", "6", "--remote-name-all"] +
                          delayed_list, out),
             "curl -Z", 1.0,
             "yunjing's time includes fetching the article page through the proxy"),
    ]
    wanted = args.cases.split(",")
    env = child_environment()
    work = os.path.join(args.root, "work")
    os.makedirs(work, exist_ok=True)
    load_before = os.getloadavg()[0]
    has_jobs = supports_option(args.yunjing, "--jobs")
    results = []
    for case in cases:
        if case.key not in wanted:
            continue
        if "--jobs" in case.yunjing_extra and not has_jobs:
            results.append({"case": case.key, "title": case.title, "anchor_client": case.anchor_name,
                            "target": case.target, "note": "",
                            "failure": "yunjing: this build has no --jobs option"})
            continue
        print(f"case {case.key}: {case.title} ...", flush=True)
        result = measure(case, args, env, work)
        if case.key == "a":
            result["memory_target"] = 15
        results.append(result)
    print_table(results, args.runs, load_before)
    if args.json:
        with open(args.json, "w") as out:
            json.dump(results, out, indent=2)
    return 0


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
