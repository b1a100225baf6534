#!/usr/bin/env python3
"""Compares what two builds of tihedus-check say and write, file by file.

    tests/compare_builds.py OLD/tihedus-check NEW/tihedus-check [--random N] [--seed S] [--show K] [--only SET]

Each input is checked, and fixed with each set of flags below, by both
programs, and given to the report beside each (tihedus in the same folder,
where both have one: its report and hint, --svg and --csv); standard
output, standard error and the exit code of each run are compared. The
inputs: the fuzz corpus, every input of the end-to-end cases, and N random
files (default 3000) made of the pieces country files, tables and their
slips are made of. Prints how many runs differ, by set, and the first K of
them (default 5) with both outputs; exit 1 when any differs. --only SET
runs only the sets whose printed name starts with SET ("--fix --people").

Made to show that a change meant to keep behaviour keeps it, and where a
change meant to alter it does so, that it alters nothing else.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Each run: which program, and its flags before the file. "check" is tihedus-check alone, "fix" its --fix,
# "report" tihedus.
FLAG_SETS = [
    ("check", []),
    ("check", ["-q"]),
    ("fix", []),
    ("fix", ["--people"]),
    ("fix", ["--thousands"]),
    ("fix", ["--millions"]),
    ("fix", ["--round-areas"]),
    ("fix", ["--thousands", "--round-areas"]),
    ("fix", ["--people", "--round-areas"]),
    ("fix", ["--encoding", "windows-1252"]),
    ("fix", ["--encoding", "iso-8859-1"]),
    ("fix", ["--encoding", "utf-16"]),
    ("fix", ["--name-column", "est", "--population-column", "Pop"]),
    ("fix", ["--area-column=Area (km\u00b2)", "--crlf", "-q"]),
    ("report", []),
    ("report", ["--svg"]),
    ("report", ["--csv"]),
]

PIECES = [
    b"<", b">", b",", b".", b"-", b"+", b" ", b"\t", b"1", b"9", b"0", b"5", b"x", b"/", b"\r", b"e", b"E",
    b"<a>", b"</a>", b"99999999999", b"a name longer than a string holds inline", b"<riik>", b"</riik>",
    b"<nimi>", b"</nimi>", b"<rahvaarv>", b"</rahvaarv>", b"<pindala>", b"</pindala>", b"<riigid>",
    b"</riigid>", b"<country>", b"<name>", b"<population>", b"<area>", b"1365,9", b"1365.9", b"45227",
    b"45,227", b"1.4e+07", b"9.59696E+06", b"71.59999999999999", b"2.02", b"0.4", b"1365900", b"\"",
    b";", b"name,population,area", b"Country;Pop;Area (km\xc2\xb2)", b"nimi\trahvaarv\tpindala", b"sep=;",
    b"\xc3\xa4", b"\xe4", b"\x80", b"\xef\xbb\xbf", b"\xff\xfe", b"\x00", b"<!--", b"-->", b"<![CDATA[",
    b"]]>", b"&amp;", b"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", b"<?xml version=\"1.0\"?>",
    b" km\xc2\xb2", b" tuhat", b"nimi=\"A\"", b"<riik nimi=\"B\" rahvaarv=\"1\" pindala=\"2\"/>",
    b"103,000", b"1,000.5", b"\xc2\xa0", b"\xe2\x80\xa8", b"&#xE4;", b"&#0;", b"<est>", b"<Pop>", b"est,Pop,Area",
    b"Population (millions)", b"<!DOCTYPE r [<!ENTITY e \"x\">]>", b"&e;", b"\"a\"\"b\"",
]


def random_file(rng):
    """Random lines of pieces; sometimes a table or a layout file with slips, sometimes UTF-16."""
    kind = rng.randrange(4)
    if kind == 0:  # pieces, as the unit tests' random files
        out = b""
        for _ in range(rng.randrange(30)):
            out += b"".join(rng.choice(PIECES) for _ in range(rng.randrange(7)))
            out += b"\r\n" if rng.randrange(4) == 0 else b"\n"
        if out and rng.randrange(3) == 0:
            out = out[:-1]
        return out
    countries = []
    for _ in range(rng.randrange(6)):
        name = rng.choice([b"Eesti", b"L\xc3\xa4ti", b" Aruba ", b"Monaco", b"A, B", b"C\xf4te", b"\"Q\""])
        pop = rng.choice([b"1365,9", b"1365.9", b"1365900", b"1.3659e6", b"38.4", b"71,566", b"0,7", b"-5",
                         b"103,000"])
        area = rng.choice([b"45227", b"2.02", b"1.4e+07", b"45,227", b"0.4", b"45 227 km\xc2\xb2", b"64589",
                          b"103,000"])
        countries.append((name, pop, area))
    end = b"\r\n" if rng.randrange(4) == 0 else b"\n"
    if kind == 1:  # a table
        sep = rng.choice([b",", b";", b"\t"])
        heads = [rng.choice([b"name", b"Country", b"nimi", b"Country name", b"est"]),
                 rng.choice([b"population", b"Population (thousands)", b"pop", b"Population (people)", b"Pop",
                            b"Population (millions)"]),
                 rng.choice([b"area", b"Area (km\xc2\xb2)", b"area [km2]", b"Area (mi\xc2\xb2)", b"km2"])]
        out = sep.join(heads) + end
        for c in countries:
            out += sep.join(b"\"" + f + b"\"" if sep in f or rng.randrange(5) == 0 else f for f in c) + end
    else:  # markup, pretty or plain
        indent = b"  " if kind == 2 else b""
        out = b"<riigid>" + end
        for c in countries:
            out += indent + b"<riik>" + end
            for tag, value in zip([b"nimi", b"rahvaarv", b"pindala"], c):
                if kind == 2 and rng.randrange(3) == 0:
                    out += indent * 2 + b"<" + tag + b">" + end + indent * 3 + value + end + indent * 2 + b"</" + tag + b">" + end
                else:
                    out += indent * 2 + b"<" + tag + b">" + value + b"</" + tag + b">" + end
            out += indent + b"</riik>" + end
        out += b"</riigid>" + end
    if rng.randrange(8) == 0:  # UTF-16, with or without its mark
        text = out.decode("utf-8", "replace")
        out = rng.choice([b"\xff\xfe", b"\xfe\xff", b""]) + text.encode(rng.choice(["utf-16-le", "utf-16-be"]))
    return out


def inputs(folder, count, seed):
    paths = []
    corpus = os.path.join(ROOT, "fuzz", "corpus")
    paths += sorted(os.path.join(corpus, f) for f in os.listdir(corpus))
    for cases in ("cases", "check-cases"):
        base = os.path.join(ROOT, "tests", cases)
        for case in sorted(os.listdir(base)):
            for f in sorted(os.listdir(os.path.join(base, case))):
                if f.endswith((".xml", ".csv", ".tsv", ".txt")) or f == "stdin":
                    paths.append(os.path.join(base, case, f))
    paths.append(os.path.join(ROOT, "ValdoraRiigid.xml"))
    rng = random.Random(seed)
    for i in range(count):
        path = os.path.join(folder, "random-%05d" % i)
        with open(path, "wb") as f:
            f.write(random_file(rng))
        paths.append(path)
    return [p for p in paths if os.path.isfile(p) and os.path.getsize(p) < (8 << 20)]


def run(check, which, flags, path):
    if which == "report":
        args = [os.path.join(os.path.dirname(check), "tihedus")] + flags + [path]
    else:
        args = [check] + (["--fix"] if which == "fix" else []) + flags + [path]
    p = subprocess.run(args, capture_output=True, timeout=60)
    return p.returncode, p.stdout, p.stderr


def key_of(which, flags):
    return " ".join([{"check": "check", "fix": "--fix", "report": "tihedus"}[which]] + flags)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--random", type=int, default=3000)
    parser.add_argument("--seed", type=int, default=36)
    parser.add_argument("--show", type=int, default=5)
    parser.add_argument("--only", help="only the sets whose name (as printed) starts with this")
    args = parser.parse_args()
    report = os.path.exists(os.path.join(os.path.dirname(args.old), "tihedus")) and os.path.exists(
        os.path.join(os.path.dirname(args.new), "tihedus"))
    sets = [(w, f) for w, f in FLAG_SETS
            if (report or w != "report") and (args.only is None or key_of(w, f).startswith(args.only))]
    with tempfile.TemporaryDirectory() as folder:
        paths = inputs(folder, args.random, args.seed)
        jobs = [(s, path) for path in paths for s in sets]

        def compare(job):
            (which, flags), path = job
            a, b = run(args.old, which, flags, path), run(args.new, which, flags, path)
            return job, a, b

        differing = {}
        shown = 0
        workers = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 4
        with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
            for ((which, flags), path), a, b in pool.map(compare, jobs):
                if a == b:
                    continue
                key = key_of(which, flags)
                differing.setdefault(key, []).append(path)
                if shown < args.show:
                    shown += 1
                    print("== %s %s" % (key, path))
                    with open(path, "rb") as f:
                        print("   input: %r" % f.read(300))
                    for name, r in (("old", a), ("new", b)):
                        print("   %s: exit %d\n   stdout: %r\n   stderr: %r" % (name, r[0], r[1][:600], r[2][:600]))
        print("%d inputs, %d runs each" % (len(paths), len(sets)))
        for which, flags in sets:
            key = key_of(which, flags)
            print("  %-52s %d differ" % (key, len(differing.get(key, []))))
        return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
