"""The table end to end: csv_checks.py PROGRAM [EMULATOR ...]

Runs `tihedus --csv FILE` and `tihedus FILE` on the sample, on hostile names
(commas, quotes, line ends, blanks, bytes that are not UTF-8, names pandas
would take for a missing value) and on random countries, reads the table back
with Python's csv module and, where Debian's pandas is there, with
`pandas.read_csv`, and checks that every row gives the report's line: its
place, its name's bytes, its density and difference as the report writes them
(and as floats, for pandas), its population as the layout's text says it in
people (rounded once to a float) and its area. Also that `-o OUT` writes the
same bytes as standard output, for the text, the picture and the table.
"""

import csv
import io
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

from checks_common import country_file, fail, failures


def as_float(x):
    """x rounded once to a float, as the report holds a population."""
    return struct.unpack("f", struct.pack("f", x))[0]


def people(text):
    """The population the report reads from a text "t,k": t * 1000 + k * 100."""
    t, _, k = text.partition(b",")
    return as_float(int(t) * 1000 + (int(k) if k else 0) * 100)


def same_number(a, b):
    return (math.isnan(a) and math.isnan(b)) or a == b


class Runner:
    def __init__(self, program, emulator, work):
        self.command, self.work = emulator + [program], work

    def run(self, args):
        done = subprocess.run(self.command + args, cwd=self.work, capture_output=True)
        return done.returncode, done.stdout


def check_file(runner, case, groups):
    path = os.path.join(runner.work, "countries.xml")
    with open(path, "wb") as f:
        f.write(country_file(groups))
    code, report = runner.run(["countries.xml"])
    code_csv, table = runner.run(["--csv", "countries.xml"])
    if code != 0 or code_csv != 0:
        return fail(case, f"exit codes {code} and {code_csv}")
    lines = report.replace(b"\r\n", b"\n").split(b"\n")
    if lines[-1] == b"":
        lines.pop()
    lines = lines[1:]  # the average line is no row
    # What each report line says, and what its country's group says.
    by_line = []
    for line in lines:
        difference, density, name = line.split(b"\t", 2)
        by_line.append((name, difference.decode(), density.decode()))
    said = {}
    for name, population, area in groups:
        said.setdefault(name, []).append((people(population), int(area)))

    # Python's csv module, on the bytes as text (surrogates for bytes that are no UTF-8).
    rows = list(csv.reader(io.StringIO(table.decode("utf-8", "surrogateescape"), newline="")))
    if rows[0] != ["rank", "name", "population", "area", "density", "difference"]:
        return fail(case, f"header {rows[0]}")
    if len(rows) - 1 != len(by_line):
        return fail(case, f"{len(rows) - 1} rows, the report has {len(by_line)} lines")
    for i, (row, (name, difference, density)) in enumerate(zip(rows[1:], by_line)):
        if row[0] != str(i + 1):
            fail(case, f"row {i + 1}: rank {row[0]}")
        if row[1].encode("utf-8", "surrogateescape") != name:
            fail(case, f"row {i + 1}: name {row[1]!r}, the report's {name!r}")
        if row[4] != density or row[5] != difference:
            fail(case, f"row {i + 1}: {row[4]}, {row[5]}, the report's {density}, {difference}")
        if "e" in row[2] or "E" in row[2]:
            fail(case, f"row {i + 1}: population {row[2]} has an exponent")
        if (as_float(float(row[2])), int(row[3])) not in said.get(name, []):
            fail(case, f"row {i + 1}: population {row[2]} and area {row[3]} are no country's of that name")

    try:
        import pandas
    except ImportError:
        return
    # Names stay text (no name is taken for a missing value); only the report's nan is one.
    frame = pandas.read_csv(io.BytesIO(table), dtype={"name": str}, keep_default_na=False,
                            na_values={"density": ["nan"], "difference": ["nan"]}, encoding_errors="surrogateescape")
    if list(frame.columns) != rows[0] or len(frame) != len(by_line):
        return fail(case, f"pandas reads {list(frame.columns)}, {len(frame)} rows")
    for i, (name, difference, density) in enumerate(by_line):
        r = frame.iloc[i]
        if int(r["rank"]) != i + 1 or str(r["name"]).encode("utf-8", "surrogateescape") != name:
            fail(case, f"pandas row {i + 1}: {r['rank']}, {r['name']!r}, the report's {name!r}")
        if not same_number(float(r["density"]), float(density)) or \
                not same_number(float(r["difference"]), float(difference)):
            fail(case, f"pandas row {i + 1}: {r['density']}, {r['difference']}, the report's {density}, {difference}")
        if (as_float(float(r["population"])), int(r["area"])) not in said.get(name, []):
            fail(case, f"pandas row {i + 1}: population {r['population']}, area {r['area']}")


def check_output_option(runner):
    """-o OUT holds what standard output gets."""
    with open(os.path.join(runner.work, "countries.xml"), "wb") as f:
        f.write(country_file([(b"Eesti", b"1365,9", b"45227"), (b"L\xc3\xa4ti", b"1883,0", b"64589")]))
    for option in ([], ["--svg"], ["--csv"]):
        code, out = runner.run(option + ["countries.xml"])
        out_path = os.path.join(runner.work, "out")
        code_o, nothing = runner.run(option + ["countries.xml", "-o", "out"])
        with open(out_path, "rb") as f:
            written = f.read()
        if code != 0 or code_o != 0 or nothing != b"" or written != out:
            fail(f"-o {option}", f"exit codes {code}, {code_o}; {len(nothing)} bytes on standard output; "
                                 f"OUT {'differs' if written != out else 'the same'}")


def main():
    program, emulator = sys.argv[1], sys.argv[2:]
    sample = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ValdoraRiigid.xml")
    with tempfile.TemporaryDirectory() as work:
        runner = Runner(os.path.abspath(program), emulator, work)
        with open(sample, "rb") as f:
            lines = f.read().replace(b"\r\n", b"\n").split(b"\n")
        value = lambda line: line.split(b">", 1)[1].split(b"<", 1)[0]
        groups = [(value(lines[i + 1]), value(lines[i + 2]), value(lines[i + 3]))
                  for i in range(1, len(lines) - 5, 5) if lines[i] == b"<riik>"]
        check_file(runner, "the sample", groups)
        hostile = [b"Korea, South", b"Say \"hi\"", b"\"", b"two\rlines", b"", b"  Uus Meremaa ", b"NA", b"nan",
                   b"None", b"1e5", b"a;b\tc", b"\xff\xfe", b"L\xc3\xa4ti", b"#", b"=1+1"]
        check_file(runner, "hostile names",
                   [(n, b"%d,%d" % (i * 37, i % 10), b"%d" % (i % 4)) for i, n in enumerate(hostile)])
        rng = random.Random(4180)
        pieces = [b"a", b",", b"\"", b" ", b"x", b";", b"\xc3\xa4", b"'"]
        check_file(runner, "random countries",
                   [(b"".join(rng.choice(pieces) for _ in range(rng.randrange(8))),
                     b"%d,%d" % (rng.randrange(-100, 3000000), rng.randrange(10)),
                     b"%d" % rng.randrange(-5, 20000000)) for _ in range(2000)])
        check_output_option(runner)
    for f in failures[:40]:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
