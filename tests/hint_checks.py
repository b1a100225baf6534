"""The report's hint on every file the tests hold: hint_checks.py TIHEDUS TIHEDUS_CHECK [EMULATOR ...]

Runs `tihedus FILE`, `tihedus - < FILE`, `cat FILE | tihedus -` and
`tihedus-check FILE` on every input of the end-to-end cases and every file of
the check's cases: where tihedus-check finds no error, the report's standard
error must hold no hint (a line naming tihedus-check); where the report gives
one, tihedus-check must find an error, on the line the hint names. Cases whose
input is made by a command (files of gigabytes) are left out.
"""

import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile


def main():
    tihedus, check, emulator = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3:]
    tests = os.path.dirname(os.path.abspath(__file__))
    files = sorted(glob.glob(os.path.join(tests, "cases", "*", "input.xml")) +
                   glob.glob(os.path.join(tests, "check-cases", "*", "*.xml")) +
                   glob.glob(os.path.join(tests, "check-cases", "*", "*.csv")) +
                   [os.path.join(tests, "..", "ValdoraRiigid.xml")])
    failures, hinted, clean = [], 0, 0
    with tempfile.TemporaryDirectory() as work:
        for path in files:
            name = os.path.join(work, "file" + os.path.splitext(path)[1])
            shutil.copyfile(path, name)
            checked = subprocess.run(emulator + [check, os.path.basename(name)], cwd=work, capture_output=True,
                                     stdin=subprocess.DEVNULL)
            if checked.returncode not in (0, 1):
                continue  # a file the check cannot read
            clean += checked.returncode == 0
            with open(name, "rb") as f:
                data = f.read()
            runs = (([os.path.basename(name)], {"stdin": subprocess.DEVNULL}), (["-"], {"stdin": open(name, "rb")}),
                    (["-"], {"input": data}))  # a file as standard input, then a pipe
            for args, given in runs:
                done = subprocess.run(emulator + [tihedus] + args, cwd=work, capture_output=True, **given)
                said = b"tihedus-check" in done.stderr
                hinted += said
                where = f"{os.path.relpath(path, tests)} ({args[0]}, {'pipe' if 'input' in given else 'file'})"
                if said and checked.returncode == 0:
                    failures.append(f"{where}: a hint, and the check passes: {done.stderr.decode(errors='replace')}")
                line = re.search(rb"finds an error on line ([0-9]+)", done.stderr)
                if line and not re.search(rb"^[^\n]*:" + line.group(1) + rb": error: ", checked.stdout, re.M):
                    failures.append(f"{where}: a hint names line {line.group(1).decode()}, where the check tells "
                                    f"no error: {done.stderr.decode(errors='replace')}")
            os.remove(name)
    for f in failures:
        print(f)
    print(f"{len(files)} files, {clean} that the check passes, {hinted} hints")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
