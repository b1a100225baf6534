"""The progress line end to end: progress_checks.py TIHEDUS TIHEDUS_CHECK

Feeds a country file slowly through a pipe (a little over three seconds) to
`tihedus -` and `tihedus-check -` with standard error a pseudo-terminal, and
checks that a progress line is drawn there once two seconds have passed, that
it is erased before each finding the check writes to the same terminal and
gone at the end (the terminal, replayed, shows only the findings), and that
standard output holds exactly what it holds without a terminal. With standard
error a pipe there is no progress line; without FILE, none on a terminal
either. With the findings going elsewhere the line is erased only at the
end; on a terminal of 30 columns no line drawn is longer than 29; and memory
running out (where a limit can be set) leaves its message alone on the
terminal. Exit 77 (skipped) where there is no pseudo-terminal (a Windows
program).
"""

import fcntl
import os
import pty
import re
import resource
import select
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
from concurrent.futures import ThreadPoolExecutor

failures = []


def fail(case, what):
    failures.append(f"{case}: {what}")


def country_file(count, area_zero_every=0):
    out = [b"<riigid>\n"]
    for i in range(count):
        area = b"0" if area_zero_every and i % area_zero_every == 0 else b"%d" % (i % 997 + 1)
        out.append(b"<riik>\n<nimi>Riik %d</nimi>\n<rahvaarv>%d,5</rahvaarv>\n<pindala>%s</pindala>\n</riik>\n"
                   % (i, i % 5000, area))
    out.append(b"</riigid>\n")
    return b"".join(out)


def feed_slowly(pipe, data, seconds=3.2, pieces=16):
    """Writes the data in pieces over the time, then closes the pipe."""
    step = -(-len(data) // pieces)
    try:
        for at in range(0, len(data), step):
            pipe.write(data[at:at + step])
            pipe.flush()
            time.sleep(seconds / pieces)
    finally:
        pipe.close()


def screen(raw):
    """What a terminal shows after the bytes: lines of text, a CR to the line's start, a BS one column back."""
    lines, row, col = [[]], 0, 0
    for c in raw.decode("utf-8", "replace"):
        if c == "\n":
            row, col = row + 1, 0
            if row == len(lines):
                lines.append([])
        elif c == "\r":
            col = 0
        elif c == "\b":
            col = max(col - 1, 0)
        else:
            line = lines[row]
            line.extend(" " * (col + 1 - len(line)))
            line[col] = c
            col += 1
    return ["".join(line).rstrip() for line in lines if "".join(line).strip()]


def feed_then(head, rest, pipe, seconds=2.3):
    """Writes the head, then after the time the rest (a generator of pieces), then closes the pipe; a
    reader gone ends it."""
    try:
        pipe.write(head)
        pipe.flush()
        time.sleep(seconds)
        for piece in rest:
            pipe.write(piece)
    except BrokenPipeError:
        pass
    finally:
        try:
            pipe.close()
        except BrokenPipeError:
            pass


def run(command, data, cwd, terminal_out=False, terminal_err=True, slow=True, columns=None, memory=None, feed=None):
    """Runs the command with the data on standard input (fed slowly, or by `feed`), standard error (and
    output) a pseudo-terminal (of `columns`, when given) or a pipe, its address space `memory` bytes at
    most when given: exit code, standard output, what the terminal got, standard error."""
    master, slave = pty.openpty() if terminal_err or terminal_out else (None, None)
    if columns is not None:
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    limit = (lambda: resource.setrlimit(resource.RLIMIT_AS, (memory, memory))) if memory else None
    process = subprocess.Popen(command, cwd=cwd, stdin=subprocess.PIPE,
                               stdout=slave if terminal_out else subprocess.PIPE,
                               stderr=slave if terminal_err else subprocess.PIPE, preexec_fn=limit)
    if slave is not None:
        os.close(slave)
    if feed is not None:
        feeder = threading.Thread(target=feed, args=(process.stdin,))
    elif slow:
        feeder = threading.Thread(target=feed_slowly, args=(process.stdin, data))
    else:
        feeder = threading.Thread(target=lambda: (process.stdin.write(data), process.stdin.close()))
    feeder.start()
    out, err, terminal = bytearray(), bytearray(), bytearray()
    streams = [s for s in (process.stdout, process.stderr) if s is not None]
    readers = {s.fileno(): (s, buffer) for s, buffer in zip(
        [process.stdout, process.stderr], [out, err]) if s is not None}
    watched = list(readers) + ([master] if master is not None else [])
    while watched:
        ready, _, _ = select.select(watched, [], [], 10)
        if not ready:
            break
        for fd in ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:  # the terminal's other end has gone
                chunk = b""
            if not chunk:
                watched.remove(fd)
            elif fd == master:
                terminal += chunk
            else:
                readers[fd][1].extend(chunk)
    feeder.join()
    code = process.wait()
    for s in streams:
        s.close()
    if master is not None:
        os.close(master)
    return code, bytes(out), bytes(terminal), bytes(err)


def main():
    if len(sys.argv) != 3 or sys.argv[1].endswith(".exe"):
        print("skipped: no pseudo-terminal for a Windows program")
        return 77
    tihedus, check = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    data = country_file(40000)
    # Findings of several times 64 KiB: written as the check reads, while the line is drawn.
    findings = country_file(40000, area_zero_every=10)
    with tempfile.TemporaryDirectory() as work:
        plain = subprocess.run([tihedus, "-"], input=data, capture_output=True, cwd=work)
        plain_check = subprocess.run([check, "-"], input=findings, capture_output=True, cwd=work)
        os.makedirs(os.path.join(work, "a", "b"))
        fifo = os.path.join(work, "ValdoraRiigid.xml")
        os.mkfifo(fifo)

        def without_file():
            feeder = threading.Thread(target=lambda: feed_slowly(open(fifo, "wb"), data))
            feeder.start()
            done = run([tihedus], b"", os.path.join(work, "a", "b"), slow=False)
            feeder.join()
            return done

        # Each run takes some three seconds: all at once.
        runs = {
            "tihedus -": lambda: run([tihedus, "-"], data, work),
            "tihedus - 2>pipe": lambda: run([tihedus, "-"], data, work, terminal_err=False),
            "tihedus (no FILE)": without_file,
            "tihedus-check -": lambda: run([check, "-"], findings, work, terminal_out=True),
            "tihedus-check - 2>pipe": lambda: run([check, "-"], findings, work, terminal_err=False),
            "tihedus-check - >pipe": lambda: run([check, "-"], findings, work),
            "tihedus - on 30 columns": lambda: run([tihedus, "-"], data, work, columns=30),
        }
        if not os.environ.get("TIHEDUS_E2E_NO_MEMORY_LIMIT"):  # a sanitizer's shadow memory takes more
            runs["tihedus-check - out of memory"] = lambda: run(
                [check, "-"], b"", work, memory=150 << 20,
                feed=lambda pipe: feed_then(b"<riigid>\n<riik>\n<nimi>", (b"a" * (1 << 20) for _ in range(200)), pipe))
        with ThreadPoolExecutor(len(runs)) as pool:
            results = {name: future.result() for name, future in [(n, pool.submit(f)) for n, f in runs.items()]}

    # The report: a line after two seconds, on standard error only, gone at the end.
    code, out, terminal, _ = results["tihedus -"]
    if code != 0 or out != plain.stdout:
        fail("tihedus -", f"exit code {code}, standard output {'differs' if out != plain.stdout else 'same'}")
    if b"tihedus: read " not in terminal or b" countries" not in terminal:
        fail("tihedus -", f"no progress line on the terminal: {terminal[:200]!r}")
    if screen(terminal):
        fail("tihedus -", f"the terminal shows {screen(terminal)} at the end")
    # Not a terminal: nothing.
    code, out, _, err = results["tihedus - 2>pipe"]
    if code != 0 or out != plain.stdout or err != b"":
        fail("tihedus - 2>pipe", f"exit code {code}, standard error {err[:200]!r}")
    # Without FILE the run is what it always was: nothing on standard error, a terminal or not.
    code, out, terminal, _ = results["tihedus (no FILE)"]
    if code != 0 or out != plain.stdout or terminal != b"":
        fail("tihedus (no FILE)", f"exit code {code}, the terminal got {terminal[:200]!r}")

    # The check, its findings on the same terminal: the line erased before each write of them and drawn
    # again after, each finding whole, and only the findings shown at the end.
    code, _, terminal, _ = results["tihedus-check -"]
    expected = [line for line in plain_check.stdout.decode().split("\n") if line]
    drawn = terminal.find(b"tihedus-check: read ")
    finding_after = terminal.find(b"\r-:", drawn)
    if code != plain_check.returncode or drawn < 0:
        fail("tihedus-check -", f"exit code {code}, no progress line")
    elif finding_after < 0 or terminal.find(b"tihedus-check: read ", finding_after) < 0:
        fail("tihedus-check -", "no finding written while the line was drawn, and the line drawn again after it")
    if screen(terminal) != expected:
        shown = [line for line in screen(terminal) if line not in expected]
        fail("tihedus-check -", f"the terminal shows {len(screen(terminal))} lines, {len(expected)} expected; "
                                f"others: {shown[:3]}")
    code, out, _, err = results["tihedus-check - 2>pipe"]
    if code != plain_check.returncode or out != plain_check.stdout or err != plain_check.stderr:
        fail("tihedus-check - 2>pipe", f"exit code {code}, standard error {err[:200]!r}")
    # The findings elsewhere: the line is left on the terminal while they are written, and erased once, at
    # the end (it was erased and drawn again before each 64 KiB of them, a thousand times a second).
    code, out, terminal, _ = results["tihedus-check - >pipe"]
    erased = len(re.findall(rb"\r {10,}\r", terminal))
    if code != plain_check.returncode or out != plain_check.stdout or b"tihedus-check: read " not in terminal:
        fail("tihedus-check - >pipe", f"exit code {code}, no progress line, or standard output differs")
    elif erased != 1 or screen(terminal):
        fail("tihedus-check - >pipe", f"the line erased {erased} times; the terminal shows {screen(terminal)}")
    # A narrow terminal: no line reaches its last column, so none wraps.
    code, out, terminal, _ = results["tihedus - on 30 columns"]
    drawn = [piece.rstrip(b" \b") for piece in terminal.split(b"\r") if piece.strip(b" \b")]
    if code != 0 or out != plain.stdout or not drawn:
        fail("tihedus - on 30 columns", f"exit code {code}, nothing drawn, or standard output differs")
    elif max(len(piece) for piece in drawn) > 29 or screen(terminal):
        fail("tihedus - on 30 columns", f"drawn {drawn[:3]}; the terminal shows {screen(terminal)}")
    # Memory running out: its message alone on a line, the progress line gone.
    if "tihedus-check - out of memory" in results:
        code, _, terminal, _ = results["tihedus-check - out of memory"]
        if code != 2 or b"tihedus-check: read " not in terminal or screen(terminal) != ["tihedus-check: -: out of memory"]:
            fail("tihedus-check - out of memory", f"exit code {code}, the terminal shows {screen(terminal)}: "
                                                  f"{terminal[-200:]!r}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
