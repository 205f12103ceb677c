#!/usr/bin/env python3
"""One pool of every test of a run, for a single ctest to schedule.

    test-pool.py write POOL [--preset NAME]... [--fuzz BINDIR] [--bench BINDIR]
    test-pool.py summary JUNIT
    test-pool.py costs JUNIT...

"write" makes POOL/CTestTestfile.cmake: every case of each preset's build
as ctest lists it (named "<preset>/<case>"), each of its GoogleTest
programs run whole ("<preset>-whole/<program>"), each fuzz target
("fuzz/<name>") and each benchmark ("bench/<name>"). Every test carries
its group as a label and a cost from scripts/test-costs.txt, so that the
longest start first and the short ones fill the cores at the end; the
order is the same in every run of one commit.

"summary" prints, from ctest's JUnit file of the pool, each group's
counts and time, and last the line "N passed, N failed".

"costs" prints a new cost table from the JUnit files of earlier runs
(ctest --output-junit), to be kept as scripts/test-costs.txt.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
COSTS = os.path.join(HERE, "test-costs.txt")

# A test the table does not know yet runs after the long ones it knows and
# before the many short ones; the table keeps only tests of at least this
# many seconds.
DEFAULT_COST = 1.0
# Limits for what ctest's own listing does not time: a program run whole,
# a fuzz target, a benchmark.
WHOLE_TIMEOUT = 1800
FUZZ_TIMEOUT = 1800
BENCH_TIMEOUT = 600


def arg(value):
    """A CMake bracket argument: taken literally, with no escapes."""
    text = str(value)
    eq = "="
    while f"]{eq}]" in text:
        eq += "="
    return f"[{eq}[{text}]{eq}]"


def property_value(value):
    if isinstance(value, bool):
        return "ON" if value else "OFF"
    if isinstance(value, list):
        return ";".join(str(v).replace(";", "\\;") for v in value)
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def cost_key(name):
    """A test's name without what GoogleTest says of its parameter, whose
    bytes (addresses among them) change from build to build."""
    return re.sub(r"\s+# GetParam\(\) = .*$", "", name)


def read_costs():
    costs = {}
    if os.path.exists(COSTS):
        with open(COSTS) as f:
            for line in f:
                if line.strip() and not line.startswith("#"):
                    seconds, name = line.rstrip("\n").split("\t", 1)
                    costs[name] = float(seconds)
    return costs


def preset_timeout(preset):
    with open(os.path.join(SOURCE, "CMakePresets.json")) as f:
        presets = json.load(f)
    for p in presets.get("testPresets", []):
        if p["name"] == preset:
            return p.get("execution", {}).get("timeout")
    return None


def preset_tests(preset):
    listing = subprocess.run(["ctest", "--preset", preset, "--show-only=json-v1"], cwd=SOURCE,
                             capture_output=True, text=True, check=True).stdout
    return json.loads(listing).get("tests", [])


class Pool:
    def __init__(self, costs):
        self.costs = costs
        self.lines = []
        self.count = 0

    def add(self, name, command, properties, default_cost=DEFAULT_COST):
        group = name.split("/", 1)[0]
        props = dict(properties)
        props["LABELS"] = group
        props["COST"] = f"{self.costs.get(cost_key(name), default_cost):g}"
        self.lines.append(f"add_test({arg(name)} {' '.join(arg(a) for a in command)})")
        self.lines.append(f"set_tests_properties({arg(name)} PROPERTIES "
                          + " ".join(f"{k} {arg(v)}" for k, v in props.items()) + ")")
        self.count += 1

    def add_preset(self, preset):
        """Each case as the preset's ctest runs it, then each GoogleTest
        program whole (ctest calls it with --gtest_ options alone; a script
        test with arguments of its own is one case already), in a scratch
        folder of its own."""
        timeout = preset_timeout(preset)
        environment = {}   # each program's, as ctest gives it to its cases
        case_costs = {}    # each program's cases added up
        for t in preset_tests(preset):
            props = {p["name"]: property_value(p["value"]) for p in t.get("properties", [])
                     if not p["name"].startswith("_")}
            if timeout and "TIMEOUT" not in props:
                props["TIMEOUT"] = str(timeout)
            name = f"{preset}/{t['name']}"
            self.add(name, t["command"], props)
            program, *args = t["command"]
            if all(a.startswith("--gtest_") for a in args):
                environment.setdefault(program, {k: v for k, v in props.items() if k == "ENVIRONMENT"})
                case_costs[program] = case_costs.get(program, 0.0) + self.costs.get(cost_key(name), 0.0)
        whole = os.path.join(SOURCE, "build", preset, "whole")
        shutil.rmtree(whole, ignore_errors=True)
        os.makedirs(whole)
        for program, props in environment.items():
            name = os.path.basename(program)
            self.add(f"{preset}-whole/{name}", ["bash", os.path.join(HERE, "run-whole.sh"), name, program],
                     dict(props, WORKING_DIRECTORY=whole, TIMEOUT=str(WHOLE_TIMEOUT)),
                     default_cost=max(case_costs[program], DEFAULT_COST))

    def add_fuzz(self, bindir):
        bindir = os.path.abspath(bindir)
        run = os.path.join(SOURCE, "build", "fuzz", "run")
        os.makedirs(run, exist_ok=True)
        for f in sorted(os.listdir(bindir)):
            path = os.path.join(bindir, f)
            if f.startswith("fuzz_") and os.access(path, os.X_OK) and os.path.isfile(path):
                name = f[len("fuzz_"):]
                self.add(f"fuzz/{name}", ["bash", os.path.join(HERE, "run-fuzz-target.sh"), name, path],
                         {"WORKING_DIRECTORY": run, "TIMEOUT": str(FUZZ_TIMEOUT)})

    def add_bench(self, bindir):
        bindir = os.path.abspath(bindir)
        for f in sorted(os.listdir(bindir)):
            path = os.path.join(bindir, f)
            if f.startswith("bench_") and os.access(path, os.X_OK) and os.path.isfile(path):
                log = os.path.join(os.path.dirname(bindir), f + ".log")
                self.add(f"bench/{f}", [path, "--benchmark_min_time=0.01", f"--benchmark_out={log}",
                                        "--benchmark_out_format=console"],
                         {"WORKING_DIRECTORY": os.path.dirname(bindir), "TIMEOUT": str(BENCH_TIMEOUT)})


def write(argv):
    pool_dir, rest = argv[0], argv[1:]
    pool = Pool(read_costs())
    while rest:
        opt, value, rest = rest[0], rest[1], rest[2:]
        if opt == "--preset":
            pool.add_preset(value)
        elif opt == "--fuzz":
            pool.add_fuzz(value)
        elif opt == "--bench":
            pool.add_bench(value)
        else:
            sys.exit(f"unknown option {opt}")
    os.makedirs(pool_dir, exist_ok=True)
    with open(os.path.join(pool_dir, "CTestTestfile.cmake"), "w") as f:
        f.write("# Written by scripts/test-pool.py: every test of one run.\n")
        f.write("\n".join(pool.lines) + "\n")
    print(f"{pool.count} tests in the pool")


def junit_cases(path):
    """Each test of a ctest JUnit file: name, seconds, outcome, output."""
    for case in ET.parse(path).getroot().iter("testcase"):
        status = case.get("status") or ""
        if case.find("failure") is not None or case.find("error") is not None or status == "fail":
            outcome = "failed"
        elif case.find("skipped") is not None or status in ("disabled", "notrun"):
            outcome = "skipped"
        else:
            outcome = "passed"
        out = case.find("system-out")
        yield case.get("name"), float(case.get("time") or 0), outcome, (out.text or "") if out is not None else ""


def summary(argv):
    """Per group: how many passed and failed and the seconds its tests
    took, added up; each fuzz target's inputs; the slowest tests. The last
    line counts the pool's tests, a benchmark's run not among the passed."""
    groups = {}
    slowest = []
    passed = failed = 0
    for name, seconds, outcome, out in junit_cases(argv[0]):
        group = name.split("/", 1)[0]
        g = groups.setdefault(group, {"passed": 0, "failed": 0, "skipped": 0, "seconds": 0.0})
        g[outcome] += 1
        g["seconds"] += seconds
        slowest.append((seconds, name))
        if outcome == "failed":
            failed += 1
        elif group != "bench":
            passed += 1
        if group == "fuzz":
            inputs = out.strip().splitlines()[-1:] if outcome == "passed" else []
            print(f"fuzz {name.split('/', 1)[1]}: {'ok (' + inputs[0] + ')' if inputs else 'FAILED'}")
    for group, g in groups.items():
        skipped = f", {g['skipped']} skipped" if g["skipped"] else ""
        done = "ran" if group == "bench" else "passed"
        print(f"{group}: {g['passed'] + g['skipped']} {done}, {g['failed']} failed{skipped};"
              f" {g['seconds']:.0f} s of test time")
    print("slowest: " + ", ".join(f"{n} {s:.0f} s" for s, n in sorted(slowest, reverse=True)[:10]))
    print(f"{passed} passed, {failed} failed")


def costs(argv):
    seen = {}
    for path in argv:
        for name, seconds, _, _ in junit_cases(path):
            seen.setdefault(cost_key(name), []).append(seconds)
    print("# Seconds a test took in earlier runs, by name: scripts/test-pool.py costs")
    print("# build/pool/junit.xml... > scripts/test-costs.txt after a run of run-tests.sh.")
    print(f"# Tests under {DEFAULT_COST:g} s are left out. Only the order they give matters.")
    for name in sorted(seen):
        seconds = sum(seen[name]) / len(seen[name])
        if seconds >= DEFAULT_COST:
            print(f"{seconds:.1f}\t{name}")


if __name__ == "__main__":
    modes = {"write": write, "summary": summary, "costs": costs}
    if len(sys.argv) < 3 or sys.argv[1] not in modes:
        sys.exit(__doc__)
    modes[sys.argv[1]](sys.argv[2:])
