#!/usr/bin/env python3
"""Checks pack2opb-decode --svg against the instance and the answer.

    svg_check.py DECODER GEN_INSTANCE FIXTURE_DIR

For each case the drawing is parsed as XML and checked against what this
script derives from the instance and the answer itself: one column per bin
that is used or holds items, in input order, marked used or unused; per
resource a bar as tall as the capacity; the bin's items with a positive
demand stacked from the bar's foot in input order, each as tall as its
demand on the same scale as the capacities, and named in a <title>, or,
where pieces are thinner than a pixel, merged into one piece that says how
many items it holds. No side of a drawing is longer than 32767 pixels, and
every drawing must render to PNG with rsvg-convert.

The instances it writes go in a folder of its own under TMPDIR (or /tmp),
removed when every check passes and kept, and named, when one fails.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

NS = "{http://www.w3.org/2000/svg}"


def tokens(path):
    with open(path, "rb") as f:
        return f.read().split()


def read_instance(path):
    t = tokens(path)
    n = int(t[0])
    bins = [(t[1 + 3 * i], int(t[2 + 3 * i]), int(t[3 + 3 * i])) for i in range(n)]
    k = 1 + 3 * n
    m = int(t[k])
    items = [(t[k + 1 + 3 * j], int(t[k + 2 + 3 * j]), int(t[k + 3 + 3 * j])) for j in range(m)]
    return bins, items


def true_variables(answer):
    true = set()
    for line in answer.splitlines():
        if line.startswith("v "):
            true.update(int(w[1:]) for w in line.split()[1:] if w.startswith("x"))
    return true


def xml_allows(c):
    o = ord(c)
    return o in (0x9, 0xA, 0xD) or 0x20 <= o <= 0xD7FF or 0xE000 <= o <= 0xFFFD or o >= 0x10000


BIDIRECTIONAL = set(range(0x202A, 0x202F)) | set(range(0x2066, 0x206A)) | {0x200E, 0x200F, 0x061C}


def steers(c):
    o = ord(c)
    return o < 0x20 or 0x7F <= o <= 0x9F or o in BIDIRECTIONAL


def text(name):
    """A name as the drawing holds it: what could steer a terminal or the
    text's direction as \\xHH of its UTF-8 bytes, as the text output shows
    it; what is not UTF-8, or not allowed in XML, as U+FFFD."""
    shown = ""
    for c in name.decode("utf-8", errors="replace"):
        if c != "\ufffd" and steers(c):
            shown += "".join("\\x%02x" % b for b in c.encode())
        else:
            shown += c if xml_allows(c) else "\ufffd"
    return shown


def check(decoder, instance, answer, expected_status, what):
    bins, items = read_instance(instance)
    n, m = len(bins), len(items)
    run = subprocess.run([decoder, "--svg", instance], input=answer.encode(),
                         capture_output=True)
    if run.returncode != expected_status:
        sys.exit(f"{what}: exit status {run.returncode}: {run.stderr.decode()}")
    root = ET.fromstring(run.stdout)  # fails on a document that is not XML
    if root.tag != NS + "svg":
        sys.exit(f"{what}: the root is {root.tag}")

    # The packing, derived here: from the answer, or for a packing the
    # decoder found itself, from its drawing, checked for validity below.
    true = true_variables(answer)
    used = [i + 1 in true for i in range(n)]
    content = [[] for _ in range(n)]
    for v in sorted(true):
        if n < v <= n + n * m:
            content[(v - n - 1) // m].append((v - n - 1) % m)
    columns = root.findall(f"{NS}g")  # the bins' groups; labels are groups within them
    if expected_status == 1:
        names = {text(b[0]): i for i, b in reversed(list(enumerate(bins)))}
        by_name = {}
        for j in reversed(range(m)):
            by_name.setdefault(text(items[j][0]), []).append(j)
        content = [[] for _ in range(n)]
        used = [False] * n
        for g in columns:
            i = names[g.get("data-name")]
            used[i] = "used" in g.get("class").split()
            for r in g.findall(f"{NS}rect"):
                if "item" in r.get("class").split() and r.get("data-resource") == "1":
                    title = r.find(f"{NS}title").text
                    content[i].append(by_name[title[:title.rindex(": ")]].pop())
            content[i].sort()
        for i in range(n):
            for r in (1, 2):
                load = sum(items[j][r] for j in content[i])
                if load > (bins[i][r] if used[i] else 0):
                    sys.exit(f"{what}: the decoder's packing overfills {text(bins[i][0])}")
        if sorted(j for c in content for j in c) != list(range(m)):
            sys.exit(f"{what}: the decoder's packing does not place every item once")

    labelled = 0
    listed = [i for i in range(n) if used[i] or content[i]]
    if len(columns) != len(listed):
        sys.exit(f"{what}: {len(columns)} columns for {len(listed)} listed bins")
    scale = {}
    for g, i in zip(columns, listed):
        name = text(bins[i][0])
        if g.get("data-name") != name:
            sys.exit(f"{what}: column {g.get('data-name')!r} where {name!r} is due")
        kind = "used" if used[i] else "unused"
        if kind not in g.get("class").split():
            sys.exit(f"{what}: {name} is not drawn as {kind}")
        rects = g.findall(f"{NS}rect")
        for r in (1, 2):
            bar = [x for x in rects if x.get("class") == "capacity" and x.get("data-resource") == str(r)]
            if len(bar) != 1:
                sys.exit(f"{what}: {name} has {len(bar)} bars for resource {r}")
            foot = float(bar[0].get("y")) + float(bar[0].get("height"))
            capacity = bins[i][r]
            if capacity > 0:
                s = float(bar[0].get("height")) / capacity
                scale.setdefault(r, s)
                if abs(s - scale[r]) > 0.01 * scale[r] + 0.005:
                    sys.exit(f"{what}: {name}'s bar {r} is not to the common scale")
            pieces = [x for x in rects if x.get("class") in ("item", "item merged")
                      and x.get("data-resource") == str(r)]
            expected = [j for j in content[i] if items[j][r] > 0]
            held = sum(int(x.get("data-items", "1")) for x in pieces)
            if held != len(expected):
                sys.exit(f"{what}: {name}'s pieces of resource {r} hold {held} items, not {len(expected)}")
            top = foot
            k = 0
            for piece in pieces:
                count = int(piece.get("data-items", "1"))
                these = expected[k:k + count]
                k += count
                title = piece.find(f"{NS}title")
                first, last = text(items[these[0]][0]), text(items[these[-1]][0])
                named = first + ":" if count == 1 else f"{count} items, {first} to {last}:"
                if title is None or not title.text.startswith(named):
                    sys.exit(f"{what}: a piece in {name} is not titled {named!r}")
                height = float(piece.get("height"))
                demand = sum(items[j][r] for j in these)
                if r in scale and abs(height - demand * scale[r]) > 0.02:
                    sys.exit(f"{what}: {first} to {last} in {name} is {height} high")
                # Each piece stands on the one below it.
                if abs(float(piece.get("y")) + height - top) > 0.02:
                    sys.exit(f"{what}: {first} in {name} is not stacked")
                top = float(piece.get("y"))
            # The stack is the load where no demand is negative.
            stacked = sum(items[j][r] for j in expected)
            if r in scale and abs((foot - top) - stacked * scale[r]) > 0.05:
                sys.exit(f"{what}: {name}'s stack of resource {r} is not {stacked} high")
        labels = [t.text for t in g.findall(f"{NS}text")]
        if not labels or not (labels[0] == name or labels[0].endswith("\u2026") and
                              name.startswith(labels[0][:-1])):
            sys.exit(f"{what}: {name}'s column is labelled {labels[:1]}")
        # Under the bars, each load against its capacity.
        for r in (1, 2):
            shown = [t.text for t in g.findall(f"{NS}text") if t.get("class") == "loads"
                     and t.get("data-resource") == str(r)]
            load = sum(items[j][r] for j in content[i])
            if shown != [f"{load}/{bins[i][r]}"]:
                sys.exit(f"{what}: {name}'s load {r} is shown as {shown}, not {load}/{bins[i][r]}")
        labelled += check_labels(what, g, items, name)

    # Inside the document's area, and no side beyond what a viewer draws.
    width, height = float(root.get("width")), float(root.get("height"))
    if width > 32767 or height > 32767:
        sys.exit(f"{what}: the drawing is {width} x {height} pixels")
    box = [float(v) for v in root.get("viewBox").split()]
    if abs(box[2] / box[3] - width / height) > 0.01:
        sys.exit(f"{what}: the drawing's {width} x {height} do not keep the shape of its viewBox")
    width, height = box[2], box[3]
    for r in root.iter(f"{NS}rect"):
        if r.get("x") is None:
            continue
        if float(r.get("x")) + float(r.get("width")) > width or float(r.get("y")) + float(r.get("height")) > height:
            sys.exit(f"{what}: a rectangle lies outside the {width} x {height} drawing")
    render = subprocess.run(["rsvg-convert", "--format=png"], input=run.stdout, capture_output=True)
    if render.returncode != 0 or not render.stdout.startswith(b"\x89PNG"):
        sys.exit(f"{what}: rsvg-convert cannot draw it: {render.stderr.decode()}")
    return width, height, len(columns), root, len(run.stdout), labelled


def check_labels(what, g, items, bin_name):
    """Each item label stands inside its piece: clipped to a rectangle that
    is the piece itself, upright, its font no larger than the piece is wide,
    and its characters, at 0.6 of the font size each (wider than the average
    sans-serif glyph), no longer than the piece is tall. It shows the item's
    name, or its first characters and "\u2026". Returns how many there are."""
    clips = {c.get("id"): c.find(f"{NS}rect") for c in g.findall(f"{NS}clipPath")}
    pieces = [r for r in g.findall(f"{NS}rect") if "item" in r.get("class").split()]
    names = set(text(item[0]) for item in items)
    count = 0
    for group in g.findall(f"{NS}g"):
        if group.get("class") != "label":
            continue
        count += 1
        label = group.find(f"{NS}text")
        clip = clips.get(group.get("clip-path", "")[5:-1])
        if clip is None:
            sys.exit(f"{what}: a label in {bin_name} is not clipped")
        box = tuple(clip.get(k) for k in ("x", "y", "width", "height"))
        piece = [p for p in pieces if tuple(p.get(k) for k in ("x", "y", "width", "height")) == box]
        if len(piece) != 1 or piece[0].get("data-items") is not None:
            sys.exit(f"{what}: a label in {bin_name} is clipped to no single item's piece")
        width, height = float(box[2]), float(box[3])
        font = float(label.get("font-size"))
        if font > width or len(label.text) * 0.6 * font > height:
            sys.exit(f"{what}: label {label.text!r} does not fit its {width} x {height} piece")
        if not label.get("transform", "").startswith("rotate(-90 "):
            sys.exit(f"{what}: label {label.text!r} is not upright")
        title = piece[0].find(f"{NS}title").text
        item = title[:title.rindex(": ")]
        if item not in names or not (label.text == item or label.text.endswith("\u2026")
                                     and item.startswith(label.text[:-1])):
            sys.exit(f"{what}: label {label.text!r} names no item of its piece {item!r}")
    return count


def check_notice(decoder, instance, answer, expected_status, heading, what):
    """Where no packing is printed, the drawing says why, and renders."""
    run = subprocess.run([decoder, "--svg", instance], input=answer.encode(), capture_output=True)
    if run.returncode != expected_status:
        sys.exit(f"{what}: exit status {run.returncode}: {run.stderr.decode()}")
    root = ET.fromstring(run.stdout)
    if root.find(f"{NS}title").text != heading:
        sys.exit(f"{what}: the heading is {root.find(NS + 'title').text!r}")
    lines = [t.text for t in root.findall(f"{NS}text")]
    for line in run.stderr.decode().splitlines():
        if line.removeprefix("pack2opb-decode: ") not in lines:
            sys.exit(f"{what}: the drawing does not say {line!r}")
    render = subprocess.run(["rsvg-convert", "--format=png"], input=run.stdout, capture_output=True)
    if render.returncode != 0 or not render.stdout.startswith(b"\x89PNG"):
        sys.exit(f"{what}: rsvg-convert cannot draw it: {render.stderr.decode()}")


def check_all(decoder, generator, fixtures, scratch):
    fixture = os.path.join(fixtures, "decode.in")

    # The fixture, with an unused bin that holds an item of no demand.
    *_, labelled = check(decoder, fixture, "s OPTIMUM FOUND\no 2\n"
                         "v x1 x2 -x3 x4 x5 -x6 -x7 -x8 -x9 x10 -x11 -x12 -x13 -x14 x15\n", 0,
                         "fixture")
    if labelled == 0:
        sys.exit("fixture: no item is labelled")

    # Every outcome without a packing still gives one drawing.
    tight = os.path.join(scratch, "tight.in")
    with open(tight, "wb") as f:
        f.write(b"1 a 10 10\n2 i 6 6 j 6 6\n")
    notices = [
        (fixture, "v x1 x4 x5 x6 x7\n", 1, "no packing: the solver's values violate the instance"),
        (fixture, "s SATISFIABLE\nv x1 y2\n", 4, "no packing: the answer is malformed"),
        (tight, "s UNKNOWN\n", 3, "no packing: the solver gave no values (s UNKNOWN)"),
        (tight, "s UNSATISFIABLE\n", 3,
         "no packing: the solver reported no solution (s UNSATISFIABLE)"),
        (tight, "o 1\n", 3, "no packing: the answer holds no values"),
        (tight, "", 4, "no packing: the answer is malformed"),
        (fixture, "v x1 x2 x4 x5 x10 x15 x0\n", 1,
         "no packing: the solver's values violate the instance"),
        (fixture, "v x1 x2 x4 x5 x10 x15 x99\n", 4, "no packing: the answer is malformed"),
    ]
    for instance, answer, status, heading in notices:
        check_notice(decoder, instance, answer, status, heading, heading)

    # Long names in tall pieces are cut to what fits, and short pieces keep
    # no label: three pieces are tall enough, two of the first resource
    # (96 and 48 px) and one of the second (144 px).
    labels = os.path.join(scratch, "labels.in")
    with open(labels, "wb") as f:
        f.write(b"1\nbin 100 100\n4\na-name-far-too-long-for-any-piece-of-this-drawing 60 5\n"
                b"\xc3\xa9t\xc3\xa9-\xe2\x82\xac 30 90\nthin 2 2\nx 8 3\n")
    *_, labelled = check(decoder, labels, "v x1 x2 x3 x4 x5\n", 0, "labels")
    if labelled != 3:
        sys.exit(f"labels: {labelled} labels where 3 are due")

    # Names that XML must escape or cannot hold, and weights of every sign.
    odd = os.path.join(scratch, "odd-names.in")
    with open(odd, "wb") as f:
        f.write(b"3\n<a&b> 10 4\n\"q'\xff 7 -2\na-very-long-bin-name 5 5\n"
                b"3\ni<1> 4 -1\n\x01\xc3\xa9 -3 2\nk 0 0\n")
    # bins x1..x3; items j=1..3 in bin i: x(3 + 3(i-1) + j)
    check(decoder, odd, "o 1\nv x1 x4 x5 x9\n", 0, "odd names")

    # A few hundred bins, one item each, as first fit finds it when the
    # solver claims there is no packing: the columns wrap into rows.
    many = os.path.join(scratch, "many.in")
    with open(many, "wb") as f:
        subprocess.run([generator, "300", "300", "5", "10", "10", "6", "10"], stdout=f, check=True)
    width, height, columns, *_ = check(decoder, many, "s UNSATISFIABLE\n", 1, "300 bins")
    if columns != 300 or width > 1200 or height < 10 * 200:
        sys.exit(f"300 bins: {columns} columns in {width} x {height}")

    # Thousands of bins: laid out about as wide as tall, within what a viewer
    # draws.
    thousands = os.path.join(scratch, "thousands.in")
    with open(thousands, "wb") as f:
        subprocess.run([generator, "5000", "5000", "5", "10", "10", "6", "10"], stdout=f, check=True)
    width, height, columns, *_ = check(decoder, thousands, "s UNSATISFIABLE\n", 1, "5000 bins")
    if columns != 5000 or max(width, height) > 32767 or max(width, height) > 2 * min(width, height):
        sys.exit(f"5000 bins: {columns} columns in {width} x {height}")

    # One bin of 10^5 items: pieces far below a pixel are merged, so the
    # document stays small.
    crowded = os.path.join(scratch, "crowded.in")
    with open(crowded, "wb") as f:
        f.write(b"1\nbig 100000000 100000000\n100000\n")
        f.write(b"".join(b"i%d %d %d\n" % (j, 1 + j % 1000, 1 + j % 7) for j in range(1, 100001)))
    answer = "s SATISFIABLE\no 1\nv " + " ".join(f"x{v}" for v in range(1, 100002)) + "\n"
    _, _, _, root, size, _ = check(decoder, crowded, answer, 0, "one bin of 10^5 items")
    merged = [r for r in root.iter(f"{NS}rect") if "merged" in r.get("class", "").split()]
    if size > 1 << 20 or not merged:
        sys.exit(f"one bin of 10^5 items: {size} bytes, {len(merged)} merged pieces")
    print(f"svg_check: {7 + len(notices)} drawings checked and rendered; one bin of 10^5 items in {size} bytes, "
          f"{len(merged)} merged pieces, such as {merged[0].find(NS + 'title').text!r}")


def main():
    decoder, generator, fixtures = sys.argv[1:4]
    scratch = tempfile.mkdtemp(prefix="pack2opb-test-svg_drawing-")
    try:
        check_all(decoder, generator, fixtures, scratch)
    except BaseException:
        print(f"svg_check: a check failed: its files are kept in {scratch}", file=sys.stderr)
        raise
    shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
