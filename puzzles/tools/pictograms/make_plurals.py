#!/usr/bin/env python3
"""Makes the plural pictograms: several copies of a singular key's picture.

  make_plurals.py [--manifest FILE] [--check]

For every manifest row whose source is `plural:SINGULAR` it writes WORD.svg
from SINGULAR.svg: three copies in a triangle, the back two higher, or three in
a row for tall narrow things, or two for things that come in pairs (the PLURALS
table says which), fitted to the box by the drawing's measured extent. Each
copy's ids get the prefix WORD-N-. The output depends only on the
singular's file, so running it again changes nothing. --check writes nothing
and exits 1 if a plural file is missing or out of date.
"""

import argparse
import math
import os
import re
import sys
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import manifest  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MANIFEST = manifest.DEFAULT
SVG = "{http://www.w3.org/2000/svg}"

# What the one-line comment says each plural shows, in English, and how its
# copies stand when the singular's shape alone does not choose well (None):
# "pair" two side by side, "mirrored" a left and a right one (hands), "pair
# behind" one behind the other (shoes), "row" three side by side, "close row"
# three overlapping, "slant" three slanted ones in parallel, "trio" a triangle.
# A plural missing here is an error, so no row ships with a made-up comment.
PLURALS = {
    "nidi": ("nests", None),
    "nodi": ("knots", "row"),
    "funghi": ("mushrooms", None),
    "tigri": ("tigers", None),
    "piume": ("feathers", "slant"),
    "cigni": ("swans", None),
    "gambe": ("legs", "pair"),
    "cervi": ("deer", None),
    "carote": ("carrots", "slant"),
    "volpi": ("foxes", None),
    "aghi": ("sewing needles", None),
    "agli": ("garlic bulbs", None),
    "alci": ("moose", None),
    "ami": ("fish hooks", "row"),
    "anelli": ("rings", None),
    "api": ("honeybees", None),
    "archi": ("bows and arrows", None),
    "asce": ("axes", None),
    "carte": ("aces of spades", None),
    "botti": ("barrels", None),
    "campane": ("bells", None),
    "candele": ("candles", "row"),
    "cani": ("dogs", None),
    "case": ("houses", None),
    "chiavi": ("keys", None),
    "chiodi": ("nails", "row"),
    "coni": ("traffic cones", None),
    "dadi": ("dice", None),
    "denti": ("teeth", None),
    "elfi": ("elves", None),
    "fari": ("lighthouses", "close row"),
    "fate": ("fairies", None),
    "rocchetti": ("spools of thread", None),
    "fiori": ("blossoms", None),
    "foche": ("seals", None),
    "foglie": ("leaves", None),
    "galli": ("roosters", None),
    "gatti": ("cats", None),
    "isole": ("desert islands", None),
    "lenti": ("magnifying glasses", None),
    "letti": ("beds", None),
    "libri": ("open books", None),
    "lupi": ("wolves", None),
    "mani": ("hands, a left and a right", "mirrored"),
    "mele": ("red apples", None),
    "monete": ("coins", None),
    "montagne": ("snow-capped mountains", None),
    "nasi": ("noses", None),
    "navi": ("ships", None),
    "oche": ("geese", None),
    "onde": ("water waves", None),
    "orche": ("orcas", None),
    "orsi": ("bears", None),
    "ossa": ("bones", None),
    "pale": ("shovels", None),
    "palloni": ("beach balls", None),
    "pere": ("pears", None),
    "pesci": ("fish", None),
    "piedi": ("feet", "pair behind"),
    "porte": ("doors", "row"),
    "rane": ("frogs", None),
    "ratti": ("rats", None),
    "razzi": ("rockets", None),
    "remi": ("oars", "slant"),
    "reti": ("tennis nets", None),
    "ricci": ("hedgehogs", None),
    "rose": ("roses", None),
    "ruote": ("wheels", None),
    "scarpe": ("shoes", "pair behind"),
    "scope": ("brooms", None),
    "sedie": ("chairs", None),
    "spade": ("swords", "slant"),
    "stelle": ("stars", None),
    "topi": ("mice", None),
    "torte": ("birthday cakes", None),
    "treni": ("locomotives", None),
    "uova": ("eggs", None),
    "vasche": ("bathtubs", None),
    "vermi": ("worms", None),
    "viti": ("wood screws", "row"),
}

BOX = 180.0
MARGIN = 8.0  # the copies fill the box but for this, like OpenMoji's padding


# --- The drawing's extent, to lay the copies out by what they really cover.

def multiply(a, b):
    return (a[0] * b[0] + a[2] * b[1], a[1] * b[0] + a[3] * b[1],
            a[0] * b[2] + a[2] * b[3], a[1] * b[2] + a[3] * b[3],
            a[0] * b[4] + a[2] * b[5] + a[4], a[1] * b[4] + a[3] * b[5] + a[5])


IDENTITY = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"


def parse_transform(text):
    m = IDENTITY
    for name, args in re.findall(r"(\w+)\s*\(([^)]*)\)", text or ""):
        v = [float(x) for x in re.findall(NUMBER, args)]
        if name == "matrix":
            t = tuple(v)
        elif name == "translate":
            t = (1, 0, 0, 1, v[0], v[1] if len(v) > 1 else 0)
        elif name == "scale":
            t = (v[0], 0, 0, v[1] if len(v) > 1 else v[0], 0, 0)
        elif name == "rotate":
            a = math.radians(v[0])
            t = (math.cos(a), math.sin(a), -math.sin(a), math.cos(a), 0, 0)
            if len(v) == 3:
                t = multiply(multiply((1, 0, 0, 1, v[1], v[2]), t), (1, 0, 0, 1, -v[1], -v[2]))
        elif name == "skewX":
            t = (1, 0, math.tan(math.radians(v[0])), 1, 0, 0)
        elif name == "skewY":
            t = (1, math.tan(math.radians(v[0])), 0, 1, 0, 0)
        else:
            raise ValueError(f"unknown transform {name}")
        m = multiply(m, t)
    return m


def path_points(d):
    """Points along a path, curves and arcs sampled: enough for a bounding box."""
    tokens = re.findall(r"[MmLlHhVvCcSsQqTtAaZz]|" + NUMBER, d)
    points, i = [], 0
    x = y = sx = sy = 0.0
    cmd, last_ctrl = None, None

    def num():
        nonlocal i
        i += 1
        return float(tokens[i - 1])

    def flag():
        # Arc flags may run into the next number ("011" is 0, 1, 1).
        nonlocal i
        t = tokens[i]
        if len(t) > 1 and t[0] in "01":
            tokens[i] = t[1:]
            return t[0] == "1"
        i += 1
        return t == "1"

    def sample(p0, ctrl, p1):
        for k in range(1, 17):
            t = k / 16
            if len(ctrl) == 1:
                (cx, cy), = ctrl
                px = (1 - t) ** 2 * p0[0] + 2 * (1 - t) * t * cx + t * t * p1[0]
                py = (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * cy + t * t * p1[1]
            else:
                (ax, ay), (bx, by) = ctrl
                px = (1 - t) ** 3 * p0[0] + 3 * (1 - t) ** 2 * t * ax + 3 * (1 - t) * t * t * bx + t ** 3 * p1[0]
                py = (1 - t) ** 3 * p0[1] + 3 * (1 - t) ** 2 * t * ay + 3 * (1 - t) * t * t * by + t ** 3 * p1[1]
            points.append((px, py))

    while i < len(tokens):
        if re.fullmatch(r"[A-Za-z]", tokens[i]):
            cmd = tokens[i]
            i += 1
            if cmd in "Zz":
                x, y = sx, sy
                points.append((x, y))
                continue
        rel = cmd.islower()
        ox, oy = (x, y) if rel else (0.0, 0.0)
        c = cmd.upper()
        ctrl = None
        if c == "M":
            x, y = ox + num(), oy + num()
            sx, sy = x, y
            points.append((x, y))
            cmd = "l" if rel else "L"  # further pairs are lines
        elif c == "L":
            x, y = ox + num(), oy + num()
            points.append((x, y))
        elif c == "H":
            x = ox + num()
            points.append((x, y))
        elif c == "V":
            y = (y if rel else 0.0) + num()
            points.append((x, y))
        elif c in "CS":
            if c == "C":
                a = (ox + num(), oy + num())
            else:
                a = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            b = (ox + num(), oy + num())
            end = (ox + num(), oy + num())
            sample((x, y), (a, b), end)
            ctrl = b
            x, y = end
        elif c in "QT":
            if c == "Q":
                a = (ox + num(), oy + num())
            else:
                a = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl else (x, y)
            end = (ox + num(), oy + num())
            sample((x, y), (a,), end)
            ctrl = a
            x, y = end
        elif c == "A":
            rx, ry, phi = abs(num()), abs(num()), math.radians(num())
            large, sweep = flag(), flag()
            end = (ox + num(), oy + num())
            points.extend(arc_points((x, y), rx, ry, phi, large, sweep, end))
            x, y = end
        else:
            raise ValueError(f"path command {cmd}")
        last_ctrl = ctrl
    return points


def arc_points(p0, rx, ry, phi, large, sweep, p1):
    # The endpoint form of SVG's arc turned into its centre form (SVG 1.1 F.6.5).
    if rx == 0 or ry == 0 or p0 == p1:
        return [p1]
    cos, sin = math.cos(phi), math.sin(phi)
    dx, dy = (p0[0] - p1[0]) / 2, (p0[1] - p1[1]) / 2
    x1, y1 = cos * dx + sin * dy, -sin * dx + cos * dy
    grow = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry)
    if grow > 1:
        rx, ry = rx * math.sqrt(grow), ry * math.sqrt(grow)
    num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1
    den = rx * rx * y1 * y1 + ry * ry * x1 * x1
    k = math.sqrt(max(0.0, num / den)) * (-1 if large == sweep else 1)
    cx1, cy1 = k * rx * y1 / ry, -k * ry * x1 / rx
    cx = cos * cx1 - sin * cy1 + (p0[0] + p1[0]) / 2
    cy = sin * cx1 + cos * cy1 + (p0[1] + p1[1]) / 2
    a0 = math.atan2((y1 - cy1) / ry, (x1 - cx1) / rx)
    a1 = math.atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx)
    delta = a1 - a0
    if sweep and delta < 0:
        delta += 2 * math.pi
    elif not sweep and delta > 0:
        delta -= 2 * math.pi
    out = []
    for k in range(1, 33):
        a = a0 + delta * k / 32
        ex, ey = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + cos * ex - sin * ey, cy + sin * ex + cos * ey))
    return out


def element_points(e):
    tag = e.tag.replace(SVG, "")
    f = lambda name: float(e.get(name, "0"))
    if tag == "path":
        return path_points(e.get("d", ""))
    if tag in ("circle", "ellipse"):
        rx = f("r") if tag == "circle" else f("rx")
        ry = f("r") if tag == "circle" else f("ry")
        return [(f("cx") + rx * math.cos(a * math.pi / 16), f("cy") + ry * math.sin(a * math.pi / 16))
                for a in range(32)]
    if tag == "rect":
        x, y, w, h = f("x"), f("y"), f("width"), f("height")
        return [(x, y), (x + w, y), (x, y + h), (x + w, y + h)]
    if tag == "line":
        return [(f("x1"), f("y1")), (f("x2"), f("y2"))]
    if tag in ("polyline", "polygon"):
        v = [float(n) for n in re.findall(NUMBER, e.get("points", ""))]
        return list(zip(v[0::2], v[1::2]))
    return []


def extent(root):
    """The drawing's bounding box in the 180 box, strokes included roughly."""
    box = [math.inf, math.inf, -math.inf, -math.inf]

    def walk(e, m, stroke, stroke_width):
        m = multiply(m, parse_transform(e.get("transform")))
        stroke = e.get("stroke", stroke)
        stroke_width = e.get("stroke-width", stroke_width)
        width = float(stroke_width) if stroke not in (None, "none") else 0.0
        for px, py in element_points(e):
            x = m[0] * px + m[2] * py + m[4]
            y = m[1] * px + m[3] * py + m[5]
            # Half a stroke beyond the outline, in the units this element is drawn in.
            pad = width / 2 * math.sqrt(abs(m[0] * m[3] - m[1] * m[2]))
            box[0], box[1] = min(box[0], x - pad), min(box[1], y - pad)
            box[2], box[3] = max(box[2], x + pad), max(box[3], y + pad)
        for child in e:
            walk(child, m, stroke, stroke_width)

    walk(root, IDENTITY, None, "1")
    if box[0] == math.inf:
        raise ValueError("draws nothing")
    return box


# --- The plural.

def number(v):
    text = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def layout(kind, w, h):
    """(x, y, scale, mirrored) of each copy, back to front, for copies w x h."""
    if kind == "trio":
        # The back two stand apart and the front one covers a corner of each;
        # room the box leaves over goes into spreading them, so less is hidden.
        a, b = 1.04, 0.62
        if (1 + a) * w > (1 + b) * h:
            b = min(1.0, max(b, (1 + a) * w / h - 1))
        else:
            a = min(1.2, max(a, (1 + b) * h / w - 1))
        spots = [(0, 0), (a * w, 0), (a * w / 2, b * h)]
        span = ((1 + a) * w, (1 + b) * h)
    elif kind in ("row", "close row", "slant"):
        # Slanted things (an oar, a sword) lie parallel, each in the last one's box.
        step = {"row": 1.08, "close row": 0.6, "slant": 0.42}[kind] * w
        spots = [(k * step, 0) for k in range(3)]
        span = (w + 2 * step, h)
    elif kind == "pair behind":
        # One seen a little behind the other, as a pair of shoes stands.
        spots = [(0.3 * w, 0), (0, 0.3 * h)]
        span = (1.3 * w, 1.3 * h)
    else:  # pair, mirrored
        spots = [(0, 0), (1.06 * w, 0)]
        span = (2.06 * w, h)
    # As large as the box allows, centred, but never larger than the singular.
    room = BOX - 2 * MARGIN
    s = min(room / span[0], room / span[1], 1.0)
    x0, y0 = (BOX - s * span[0]) / 2, (BOX - s * span[1]) / 2
    return [(x0 + s * x, y0 + s * y, s, kind == "mirrored" and k == 0) for k, (x, y) in enumerate(spots)]


def arrangement(kind, w, h):
    if kind:
        return kind
    # Tall narrow things stand better in a row than in a heap.
    return "row" if w / h < 0.55 else "trio"


def make(word, singular, text, description, kind):
    start = re.search(r"<svg\b[^>]*>", text)
    end = text.rfind("</svg>")
    comment = re.match(r"<!-- Pictogram [A-Z]+: (.*), CC BY-SA 4\.0 -->", text)
    if not start or end < start.end() or not comment:
        raise ValueError("not a pictogram file")
    # "pear. OpenMoji 1F350 by X" or "a barrel ... drawn for Corvella": keep who made it.
    origin = re.search(r"(OpenMoji \S+ by .*|drawn for Corvella)$", comment.group(1))
    if not origin:
        raise ValueError("its comment names no source")
    body = text[start.end():end].strip("\n")
    x0, y0, x1, y1 = extent(ET.fromstring(text[start.start():end + 6]))
    w, h = x1 - x0, y1 - y0
    kind = arrangement(kind, w, h)
    copies = layout(kind, w, h)
    count = {2: "two", 3: "three"}[len(copies)]
    out = [
        f"<!-- Pictogram {word.upper()}: {count} {description}, from {singular}.svg ({origin.group(1)}), CC BY-SA 4.0 -->",
        '<svg xmlns="http://www.w3.org/2000/svg" width="180" height="180" viewBox="0 0 180 180">',
    ]
    for n, (x, y, s, mirrored) in enumerate(copies, 1):
        prefix = f"{word}-{n}-"
        copy = re.sub(r'\bid="' + singular + '-', f'id="{prefix}', body)
        copy = re.sub(r"url\(#" + singular + "-", f"url(#{prefix}", copy)
        copy = re.sub(r'((?:xlink:)?href)="#' + singular + "-", lambda m: f'{m.group(1)}="#{prefix}', copy)
        if re.search(r'\bid="(?!' + prefix + ')', copy):
            raise ValueError("has an id not prefixed with its word")
        if mirrored:
            t = f"translate({number(x + s * x1)} {number(y - s * y0)}) scale({number(-s)} {number(s)})"
        else:
            t = f"translate({number(x - s * x0)} {number(y - s * y0)}) scale({number(s)})"
        out.append(f'<g transform="{t}">')
        out.extend("  " + line if line.strip() else line for line in copy.split("\n"))
        out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--manifest", default=DEFAULT_MANIFEST)
    parser.add_argument("--check", action="store_true", help="write nothing; exit 1 if a file is out of date")
    args = parser.parse_args()
    folder = os.path.dirname(os.path.abspath(args.manifest))
    rows = {r["word"]: r for r in manifest.read(args.manifest)[1]}
    problems = made = 0
    for word, row in sorted(rows.items()):
        if not row["source"].startswith("plural:"):
            continue
        singular = row["source"][7:]
        if singular not in rows or rows[singular]["source"].startswith("plural:"):
            print(f"{word}: {singular} is not a singular key of the manifest")
            problems += 1
            continue
        if word not in PLURALS:
            print(f"{word}: make_plurals.py does not say what it shows (add it to PLURALS)")
            problems += 1
            continue
        with open(os.path.join(folder, singular + ".svg"), encoding="utf-8") as f:
            text = f.read()
        try:
            svg = make(word, singular, text, *PLURALS[word])
        except (ValueError, ET.ParseError) as e:
            print(f"{word}: {singular}.svg {e}")
            problems += 1
            continue
        path = os.path.join(folder, word + ".svg")
        if args.check:
            old = None
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    old = f.read()
            if old != svg:
                print(f"{word}: {word}.svg is out of date (run make_plurals.py)")
                problems += 1
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(svg)
        made += 1
    print(f"{made} plurals {'checked' if args.check else 'written'}, {problems} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
