"""The picture end to end: svg_checks.py PROGRAM [EMULATOR ...]

Runs `tihedus --svg FILE` and `tihedus FILE` on the sample, on hostile
names, on densities and averages a logarithmic axis cannot place, on random
name bytes, on 1000 countries and on lists long enough for the bounded
picture (1001 and a million), and checks each picture: well-formed XML
(xmllint), nothing but the picture's own elements and attributes, the dots'
titles equal to the report's lines (tabs as spaces, the name as the picture
writes it), the rows' density texts equal to the report's, its title (the
file's name without folders and the count, or the --title given, escaped),
and its layout: no text overlaps another, a line or a mark, or leaves the
picture, each text measured with generous widths. Rendered by rsvg-convert:
a PNG of the picture's width and height whose average line stands within 2
pixels of where the axis puts the average, whose left edge no name reaches,
and in which no pixel of a line or mark touches a pixel of text (the texts
and the rest rendered apart). Exit 77 (skipped) without xmllint or
rsvg-convert.
"""

import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib
import xml.etree.ElementTree as ET

from checks_common import country_file, fail, failures, group

SVG = "{http://www.w3.org/2000/svg}"
ELEMENTS = {"svg", "title", "style", "rect", "line", "circle", "text"}
ATTRIBUTES = {"width", "height", "viewBox", "font-family", "font-size", "class", "x", "y", "x1", "y1", "x2", "y2",
              "cx", "cy", "r", "fill", "id"}


def shown(name):
    """A name as the picture writes it: U+FFFD for bytes that are no UTF-8
    (one for each broken start of a sequence) and for U+FFFE and U+FFFF,
    control characters and bidirectional embeddings, overrides and isolates
    left out."""
    text = name.decode("utf-8", "replace")
    return "".join("\ufffd" if c in "\ufffe\uffff" else c for c in text
                   if not (ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F or 0x202A <= ord(c) <= 0x202E
                           or 0x2066 <= ord(c) <= 0x2069))


def decode_png(data, channel=None):
    """Width, height, channels and rows of an 8-bit RGB(A) PNG: each row all
    its bytes, or with `channel` that channel's alone. Each channel is
    filtered on its own, so one of four is decoded in a quarter of the time."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), header
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    picked = range(stride) if channel is None else range(channel, stride, channels)
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        if kind == 2 and channel is None:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind == 2:
            for i in picked:
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind in (1, 3, 4):
            for i in picked:
                left = line[i - channels] if i >= channels else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + (left + previous[i]) // 2) & 0xFF
                else:
                    up, corner = previous[i], previous[i - channels] if i >= channels else 0
                    pa, pb, pc = abs(up - corner), abs(left - corner), abs(left + up - 2 * corner)
                    line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line if channel is None else line[channel::channels])
        previous = line
    return width, height, channels, rows


def darkness(rows, channels, x, y):
    return 255 - max(rows[y][x * channels:x * channels + 3])


class Runner:
    def __init__(self, program, emulator, work):
        self.command, self.work = emulator + [program], work

    def run(self, args, digits=None):
        env = dict(os.environ)
        env.pop("PRINTF_EXPONENT_DIGITS", None)
        if digits is not None:
            env["PRINTF_EXPONENT_DIGITS"] = digits
        done = subprocess.run(self.command + args, cwd=self.work, env=env, capture_output=True)
        return done.returncode, done.stdout


def check_markup(case, root, svg):
    for element in root.iter():
        tag = element.tag.replace(SVG, "")
        if tag not in ELEMENTS:
            fail(case, f"element {element.tag}")
        for name, value in element.attrib.items():
            ours = re.fullmatch(r"[0-9. ]*|[A-Za-z ]{1,3}|sans-serif|#fff|average", value)
            if name not in ATTRIBUTES or not ours:
                fail(case, f"attribute {name}={value!r}")
    style = root.find(SVG + "style").text
    if "url(" in style or "@import" in style or b"<!" in svg or b"<?xml-" in svg:
        fail(case, "a reference out of the document")


def report_rows(report, bounded):
    """The report's lines as (difference, density, name) texts: the ones the
    picture has rows for."""
    lines = report.replace(b"\r\n", b"\n").split(b"\n")[1:-1]
    return [line.split(b"\t", 2) for line in (lines[:25] + lines[-25:] if bounded else lines)]


def check_titles(case, root, report, bounded):
    want = [f"{difference.decode()} {density.decode()} {shown(name)}"
            for difference, density, name in report_rows(report, bounded)]
    got = [circle.find(SVG + "title").text or "" for circle in root.iter(SVG + "circle")
           if circle.find(SVG + "title") is not None]
    if got != want:
        wrong = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
        fail(case, f"{len(got)} titles, {len(want)} report lines; first to differ, {wrong}: "
                   f"{got[wrong:wrong + 1]!r} against {want[wrong:wrong + 1]!r}")


def check_row_texts(case, root, report, bounded):
    """Each row ends in its density as the report writes it, in the column
    under the header "density"."""
    texts = list(root.iter(SVG + "text"))
    headers = [t for t in texts if t.text == "density" and t.get("class") == "e r"]
    if len(headers) != 2 or headers[0].get("x") != headers[1].get("x"):
        fail(case, f"{len(headers)} density headers")
        return
    got = [t.text for t in texts if t.get("class") == "e" and t.get("x") == headers[0].get("x")]
    want = [density.decode() for _, density, _ in report_rows(report, bounded)]
    if got != want:
        fail(case, f"{len(got)} row densities, {len(want)} report lines; first to differ: "
                   f"{next(((a, b) for a, b in zip(got, want) if a != b), None)!r}")


def check_count_scale(case, root):
    """The histogram's count scale: 0 and a step of 1, 2 or 5 times a power
    of ten, its ticks evenly spaced, and every bar as high as the scale says
    its count (its title) is, to a pixel."""
    labels = sorted(((float(t.get("y")), int(t.text)) for t in root.iter(SVG + "text")
                     if t.get("class") == "e r" and (t.text or "").isdigit()), reverse=True)
    counts = [count for _, count in labels]
    step = counts[1] if len(counts) > 1 else 0
    if len(counts) < 2 or counts != [i * step for i in range(len(counts))] or \
            not re.fullmatch(r"[125]0*", str(step)):
        fail(case, f"the count scale reads {counts}")
        return
    zero = labels[0][0] - 4  # each count stands 4 px below its tick
    per_pixel = counts[-1] / (labels[0][0] - labels[-1][0])
    if any(abs((labels[0][0] - y) * per_pixel - count) > per_pixel / 5 for y, count in labels):  # to 0.1 px each
        fail(case, f"the count scale's ticks are not evenly spaced: {labels}")
    bars = 0
    for bar in root.iter(SVG + "rect"):
        title = bar.find(SVG + "title")
        if title is None:
            continue
        bars += 1
        count = int(title.text.split(" ")[0])
        top, height = float(bar.get("y")), float(bar.get("height"))
        if abs(top + height - zero) > 0.1 or abs(height - max(1, count / per_pixel)) > 1:
            fail(case, f"a bar of {count} from {top} to {top + height}, the scale's 0 at {zero}")
    if bars == 0:
        fail(case, "no bars")


def text_width(text):
    """A generous estimate of a text's width in 12 px sans-serif: wider than
    DejaVu Sans, the widest of the common ones, draws it."""
    width = 0
    for c in text:
        if c in " .,:;!|'`ijlftrI":
            width += 4.5
        elif c in "mwMW@%":
            width += 12
        elif ord(c) < 0x80:
            width += 9 if "A" <= c <= "Z" else 7.5
        elif any(a <= ord(c) <= b for a, b in ((0x1100, 0x115F), (0x2E80, 0xA4CF), (0xAC00, 0xD7A3), (0xF900, 0xFAFF),
                                               (0xFE30, 0xFE4F), (0xFF00, 0xFF60), (0xFFE0, 0xFFE6), (0x1F000, 0x10FFFF))):
            width += 13
        else:
            width += 10
    return width


def boxes(root):
    """Every text, line and mark as (left, top, right, bottom, what)."""
    found = []
    for t in root.iter(SVG + "text"):
        styles = (t.get("class") or "").split()
        scale = 1.5 if "h" in styles else 1
        width, x, y = text_width(t.text or "") * scale, float(t.get("x")), float(t.get("y"))
        left = x - width if "e" in styles else x - width / 2 if "m" in styles else x
        found.append((left, y - 11 * scale, left + width, y + 3 * scale, f"text {t.text!r} at {x}, {y}"))
    for line in root.iter(SVG + "line"):
        x1, y1, x2, y2 = (float(line.get(a)) for a in ("x1", "y1", "x2", "y2"))
        half = 1 if line.get("class") == "v" else 0.5
        found.append((min(x1, x2) - half, min(y1, y2) - half, max(x1, x2) + half, max(y1, y2) + half,
                      f"line {x1}, {y1} to {x2}, {y2}"))
    for mark in root.iter(SVG + "rect"):
        if mark.get("class") in ("b", "a", "n", "k"):
            x, y, w, h = (float(mark.get(a)) for a in ("x", "y", "width", "height"))
            found.append((x, y, x + w, y + h, f"{mark.get('class')} mark {x}, {y}"))
    for dot in root.iter(SVG + "circle"):
        x, y, r = (float(dot.get(a)) for a in ("cx", "cy", "r"))
        found.append((x - r, y - r, x + r, y + r, f"dot {x}, {y}"))
    return found


def check_layout(case, root):
    """No text overlaps another text, a line or a mark, and each stands in
    the picture; lines and marks may cross each other."""
    width, height = float(root.get("width")), float(root.get("height"))
    items = sorted(boxes(root))
    items.sort(key=lambda b: b[1])
    overlaps = []
    for i, (left, top, right, bottom, what) in enumerate(items):
        if what.startswith("text") and (left < 0 or top < 0 or right > width or bottom > height):
            overlaps.append(f"{what} leaves the picture")
        for other in items[i + 1:]:
            if other[1] >= bottom:
                break
            if not (what.startswith("text") or other[4].startswith("text")):
                continue
            if other[0] < right - 0.01 and left < other[2] - 0.01 and other[1] < bottom - 0.01:
                overlaps.append(f"{what} overlaps {other[4]}")
    if overlaps:
        fail(case, f"{len(overlaps)} overlaps, the first: {overlaps[:3]}")


def check_ink(case, svg, work):
    """Rendered apart, the texts and the lines and marks: no pixel of one
    touches a pixel of the other."""
    layers = {}
    for name, hidden in (("text", "line,rect,circle"), ("rest", "text,.s,rect[fill]")):
        css, png = os.path.join(work, f"{name}.css"), os.path.join(work, f"{name}.png")
        with open(css, "w") as f:
            f.write(hidden + "{visibility:hidden}\n")
        done = subprocess.run(["rsvg-convert", "-s", css, "-o", png, os.path.join(work, "picture.svg")],
                              capture_output=True)
        if done.returncode != 0:
            fail(case, f"rsvg-convert -s: {done.stderr.decode(errors='replace')}")
            return
        with open(png, "rb") as f:
            width, height, channels, rows = decode_png(f.read(), 3)
        if channels != 4:
            fail(case, f"the {name} layer has no transparency")
            return
        layers[name] = rows
    text, rest = layers["text"], layers["rest"]
    touching = []
    for y in range(height):
        if not any(a > 64 for a in text[y]):
            continue
        near = [rest[v] for v in range(max(0, y - 1), min(height, y + 2))]
        for x in (x for x, a in enumerate(text[y]) if a > 64):
            if any(row[u] > 128 for row in near for u in range(max(0, x - 1), min(width, x + 2))):
                touching.append((x, y))
    if touching:
        fail(case, f"{len(touching)} pixels of text touch a line or mark, the first at {touching[:5]}")


def axis_x(root, value):
    """Where the axis puts a value: between its outermost labelled powers of
    ten, on a logarithmic scale."""
    texts = [t for t in root.iter(SVG + "text") if t.get("class") == "m"]
    top = min(float(t.get("y")) for t in texts)
    ticks = []
    for t in texts:
        try:
            ticks.append((float(t.get("x")), float(t.text)))
        except ValueError:
            pass  # a margin's name
    ticks = sorted(set((x, v) for x, v in ticks if v > 0))
    (xa, va), (xb, vb) = ticks[0], ticks[-1]
    assert top > 0 and vb > va
    return xa + (math.log10(value) - math.log10(va)) / (math.log10(vb) - math.log10(va)) * (xb - xa)


def check_rendering(case, root, svg, average, work, ink):
    png = os.path.join(work, "picture.png")
    with open(os.path.join(work, "picture.svg"), "wb") as f:
        f.write(svg)
    if ink:
        check_ink(case, svg, work)
    done = subprocess.run(["rsvg-convert", "-o", png, os.path.join(work, "picture.svg")], capture_output=True)
    if done.returncode != 0:
        fail(case, f"rsvg-convert: {done.stderr.decode(errors='replace')}")
        return
    with open(png, "rb") as f:
        width, height, channels, rows = decode_png(f.read())
    if (width, height) != (int(root.get("width")), int(root.get("height"))):
        fail(case, f"rendered {width} x {height}, the picture says {root.get('width')} x {root.get('height')}")
        return
    if any(darkness(rows, channels, x, y) > 60 for x in range(4) for y in range(height)):
        fail(case, "something reaches the left edge: a name cut off")
    if average is None:
        return
    want = axis_x(root, average)
    columns = range(max(0, int(want) - 20), min(width, int(want) + 20))
    counts = {x: sum(darkness(rows, channels, x, y) > 190 for y in range(height)) for x in columns}
    most = max(counts.values())
    line = [x for x in columns if counts[x] >= 0.9 * most]
    got = sum(line) / len(line) + 0.5  # the middle of the line's pixels
    if most < height / 2 or abs(got - want) > 2:
        fail(case, f"the average line stands at {got} ({most} dark pixels high), the axis puts it at {want:.1f}")


def check(runner, case, name, data, digits=None, bounded=False, render=True, average=None, title=None, args=(),
          ink=False):
    """Checks the picture of the file `name` holding `data`; its title is
    `title`, by default the file's name without its folders and the count.
    With `ink`, its texts and the rest are rendered apart too (slow in pure
    Python: a few pictures of each layout)."""
    os.makedirs(os.path.dirname(os.path.join(runner.work, name)), exist_ok=True)
    with open(os.path.join(runner.work, name), "wb") as f:
        f.write(data)
    code, svg = runner.run(["--svg", *args, name], digits)
    report_code, report = runner.run([name], digits)
    if code != 0 or report_code != 0:
        fail(case, f"exit {code}, the report's {report_code}")
        return None
    lint = subprocess.run(["xmllint", "--noout", "-"], input=svg, capture_output=True)
    if lint.returncode != 0:
        fail(case, f"xmllint: {lint.stderr.decode(errors='replace')[:500]}")
        return None
    root = ET.fromstring(svg)
    check_markup(case, root, svg)
    check_titles(case, root, report, bounded)
    check_row_texts(case, root, report, bounded)
    check_layout(case, root)
    if bounded:
        check_count_scale(case, root)
    count = report.count(b"\n") - 1
    if title is None:
        title = f"{os.path.basename(name)}: {count} {'country' if count == 1 else 'countries'}" + \
            (", the first and last 25 as rows" if bounded else "")
    heading = next(t for t in root.iter(SVG + "text") if t.get("class") == "h").text or ""
    start, cut, end = heading.rpartition("\u2026")
    if (root.find(SVG + "title").text or "") != title or not (
            heading == title or (cut and title.startswith(start) and title.endswith(end))):
        fail(case, f"the title is {root.find(SVG + 'title').text!r}, its line {heading!r}, not {title!r}")
    average_text = report.split(b"\n")[0].rstrip(b"\r").split(b" = ")[1].decode()
    if average is not None and average_text != average:
        fail(case, f"the average is {average_text}")
    average = float(average_text)
    placed = math.isfinite(average) and average > 0
    if (root.find(f".//{SVG}line[@id='average']") is not None) != placed:
        fail(case, f"an average of {average_text} with{'out' if placed else ''} its line")
    said = f"Keskmine tihedus = {average_text}" + ("" if placed else ", not on a logarithmic axis")
    if not any(t.text == said for t in root.iter(SVG + "text")):
        fail(case, f"no text says {said!r}")
    if render:
        check_rendering(case, root, svg, average if placed else None, runner.work, ink)
    return root


def hostile_names():
    names = [b"a>b\"c'd&e", b"&lt;script&gt;alert(1)&lt;/script&gt;", b"]]>", b"\xff\xfe bad", b"cut \xc3",
             b"\xe2\x82 three", b"over\xc0\xaflong", b"sur\xed\xa0\x80rogate", b"\xf4\x90\x80\x80big",
             b"ctl\x01\x1b[31mred\x7f", b"c1\xc2\x85\xc2\x9bx", b"non\xef\xbf\xbechar", b"L\xc3\xa4ti",
             b"\xe6\x97\xa5\xe6\x9c\xac", b"emoji \xf0\x9f\x8c\x8d", b"tab\there", b"  spaced  out  ",
             b"W" * 300, b"\xd8\xa7\xd9\x84\xd8\xb9\xd8\xb1\xd8\xa7\xd9\x82", b"\xe2\x80\xaeevil"]
    return [(n, b"%d,%d" % (7 * i + 1, i % 10), b"%d" % (13 * i + 5)) for i, n in enumerate(names)]


def margins():
    return [(b"Zero area", b"5,0", b"0"), (b"Nothing at all", b"0,0", b"0"), (b"Nobody", b"0,0", b"100"),
            (b"Negative", b"5,0", b"-100"), (b"Below zero", b"-5,0", b"10"), (b"Usual", b"5,0", b"10"),
            (b"Dense", b"50000,0", b"1")]


def main():
    program, emulator = sys.argv[1], sys.argv[2:]
    for tool in ("xmllint", "rsvg-convert"):
        if shutil.which(tool) is None:
            print(f"skipped: no {tool} here")
            return 77
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    with open(os.path.join(source, "ValdoraRiigid.xml"), "rb") as f:
        sample = f.read()
    generator = random.Random(30)
    random_names = [(bytes(generator.choice(b"ab \t\x00\x01\x7f\x80\xbf\xc3\xa4\xe2\x82\xac\xed\xf0\x9f\xff&\"'>")
                           for _ in range(generator.randrange(12))), b"%d,0" % generator.randrange(1000),
                     b"%d" % generator.randrange(1, 1000)) for _ in range(300)]
    many = [(b"Riik %d" % i, b"%d,%d" % (generator.randrange(10 ** 6), i % 10), b"%d" % generator.randrange(-2, 10 ** 5))
            for i in range(1001)]
    with tempfile.TemporaryDirectory() as work:
        runner = Runner(os.path.abspath(program), emulator, work)
        check(runner, "sample", "ValdoraRiigid.xml", sample, ink=True)
        root = check(runner, "hostile names", "a&b'c.xml", country_file(hostile_names() + margins()), ink=True)
        if root is not None and not root.find(SVG + "title").text.startswith("a&b'c.xml: 27 countries"):
            fail("hostile names", f"the title is {root.find(SVG + 'title').text!r}")
        check(runner, "random name bytes", "random.xml", country_file(random_names), render=False)
        nothing, nobody = (b"Nothing at all", b"0,0", b"0"), (b"Nobody", b"0,0", b"100")
        averages = {"0": [(b"A", b"0,0", b"10"), nobody, nothing], "-500": [(b"A", b"5,0", b"-10"), nothing],
                    "inf": [(b"A", b"5,0", b"10"), (b"B", b"1,0", b"-10"), nothing],
                    "-inf": [(b"A", b"-5,0", b"10"), (b"B", b"1,0", b"-10")], "nan": [nothing]}
        for average, groups in averages.items():
            check(runner, f"an average of {average}", "average.xml", country_file(groups), average=average)
        for digits in (None, "2"):
            check(runner, f"1001 countries, exponent digits {digits}", "many.xml", country_file(many), digits, True,
                  digits is None, ink=True)
        check(runner, "1000 countries", "thousand.xml", country_file(many[:1000]), render=False)
        # A million: the last rank and the histogram's counts at their widest.
        thousand = b"".join(group(*g) for g in many[:1000])
        check(runner, "a million countries", "million.xml", b"<riigid>\n" + thousand * 1000 + b"</riigid>\n",
              bounded=True, ink=True)
        check(runner, "a file in folders", "folder/inner.xml", sample, render=False)
        title = "Tihedus <b>&amp;</b> \x1b[31m\"x\" 'y' \u202eevil \u00e4\u2026 " + "long " * 60
        check(runner, "a title given", "titled.xml", sample, title=shown(title.encode()), args=["--title", title],
              render=False)
        check(runner, "an empty title", "titled.xml", sample, title="", args=["--title", ""], render=False)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
