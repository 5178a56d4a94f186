#!/usr/bin/env python3
"""Regenerates the OpenMoji-based pictograms from the manifest, and checks each
key against its Italian CLDR short name.

  import_openmoji.py OPENMOJI CLDR [--manifest FILE] [--out DIR] [--fill]

OPENMOJI is the unpacked npm package openmoji@17.0.0 (the folder holding
color/svg/ and data/openmoji.json), CLDR the unpacked cldr-annotations-full@48.2.0
(the folder holding annotations/it/annotations.json). Rows whose source is
`drawn` are left alone: those files are edited by hand. Rows whose source is
`plural:SINGULAR` are made by make_plurals.py; this only checks that their file
is up to date. Whether the manifest holds together (a note where the CLDR
name differs, credits, a file for every row) is the collection test's to say.

--fill rewrites the manifest's author and cldr columns from the two packages,
so a new row needs only word, source, also and note. --authors prints the
OpenMoji designers the manifest uses, as the list in pictograms/CREDITS.md.
"""

import argparse
import json
import os
import re
import sys
import unicodedata

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
import make_plurals  # noqa: E402
import manifest  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MANIFEST = manifest.DEFAULT
def emoji_of(hexcode):
    return "".join(chr(int(h, 16)) for h in hexcode.split("-"))


def cldr_name(annotations, hexcode):
    # CLDR keys most emoji without the variation selector that OpenMoji keeps.
    emoji = emoji_of(hexcode)
    entry = annotations.get(emoji) or annotations.get(emoji.replace("\ufe0f", ""))
    return entry["tts"][0] if entry else "-"


def plain(text):
    return "".join(c for c in unicodedata.normalize("NFD", text) if unicodedata.category(c) != "Mn").lower()


def convert(word, hexcode, source_text, info):
    """OpenMoji's 72-unit drawing as a 180-unit pictogram whose ids cannot clash
    with those of the other pictograms inlined into the same page."""
    start = re.search(r"<svg\b[^>]*>", source_text)
    end = source_text.rfind("</svg>")
    if not start or end < start.end():
        raise ValueError("not an SVG file")
    body = source_text[start.end():end]
    if re.search(r"<style\b|\bclass=|<script\b", body):
        # QtSvg and the composer's inlining only see presentation attributes.
        raise ValueError("uses CSS, which the pictograms must not")
    body = re.sub(r"<metadata\b.*?</metadata>", "", body, flags=re.S)
    body = re.sub(r"<!--.*?-->", "", body, flags=re.S)
    body = re.sub(r'\b(id)="([^"]+)"', lambda m: f'{m.group(1)}="{word}-{m.group(2)}"', body)
    body = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{word}-{m.group(1)})", body)
    body = re.sub(r'((?:xlink:)?href)="#([^"]+)"', lambda m: f'{m.group(1)}="#{word}-{m.group(2)}"', body)
    lines = [l.rstrip() for l in body.strip("\n").split("\n") if l.strip()]
    # The root's attributes are dropped when the composer inlines the drawing,
    # so a namespace the drawing needs is declared on the group it keeps.
    xlink = ' xmlns:xlink="http://www.w3.org/1999/xlink"' if "xlink:" in body else ""
    shows = info["annotation"].replace("--", "-")
    author = info["openmoji_author"].replace("--", "-")
    out = [
        f"<!-- Pictogram {word.upper()}: {shows}. OpenMoji {hexcode} by {author}, CC BY-SA 4.0 -->",
        '<svg xmlns="http://www.w3.org/2000/svg" width="180" height="180" viewBox="0 0 180 180">',
        f'<g transform="scale(2.5)"{xlink}>',
        *lines,
        "</g>",
        "</svg>",
    ]
    return "\n".join(out) + "\n"


def check_plurals(rows, out_dir, fill):
    """A plural's file is what make_plurals.py writes from its singular."""
    problems = 0
    by_word = {r["word"]: r for r in rows}
    for row in rows:
        word, source = row["word"], row["source"]
        if not source.startswith("plural:"):
            continue
        singular = by_word.get(source[7:])
        if not singular or singular["source"].startswith("plural:"):
            print(f"{word}: {source[7:]} is not a singular key of the manifest")
            problems += 1
            continue
        if fill:
            row["author"], row["cldr"] = singular["author"], "-"
        try:
            with open(os.path.join(out_dir, singular["word"] + ".svg"), encoding="utf-8") as f:
                expected = make_plurals.make(word, singular["word"], f.read(), *make_plurals.PLURALS[word])
            with open(os.path.join(out_dir, word + ".svg"), encoding="utf-8") as f:
                stale = f.read() != expected
        except (KeyError, OSError, ValueError, SyntaxError):
            stale = True
        if stale:
            print(f"{word}: {word}.svg is not what make_plurals.py makes (run it)")
            problems += 1
        print(f"{word:<12} {source:<20} {'-':<24} (plural of {singular['word']})")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("openmoji", help="unpacked openmoji package")
    parser.add_argument("cldr", help="unpacked cldr-annotations-full package")
    parser.add_argument("--manifest", default=DEFAULT_MANIFEST)
    parser.add_argument("--out", help="folder for the .svg files (default: the manifest's)")
    parser.add_argument("--fill", action="store_true", help="rewrite the author and cldr columns")
    parser.add_argument("--authors", action="store_true", help="print the credits list of OpenMoji designers")
    args = parser.parse_args()
    out_dir = args.out or os.path.dirname(os.path.abspath(args.manifest))

    with open(os.path.join(args.openmoji, "data", "openmoji.json"), encoding="utf-8") as f:
        openmoji = {e["hexcode"]: e for e in json.load(f)}
    with open(os.path.join(args.cldr, "annotations", "it", "annotations.json"), encoding="utf-8") as f:
        annotations = json.load(f)["annotations"]["annotations"]
    header, rows = manifest.read(args.manifest)
    if args.authors:
        used = {}
        for row in rows:
            if row["source"].startswith("openmoji:"):
                used.setdefault(openmoji[row["source"][9:]]["openmoji_author"], []).append(row["word"])
        for author in sorted(used, key=plain):
            print(f"- {author}: {', '.join(sorted(used[author]))}")
        return 0

    problems = 0
    same = 0
    print(f"{'word':<12} {'source':<20} CLDR short name")
    for row in rows:
        word, source = row["word"], row["source"]
        if source == "drawn":
            name = "-"
        elif source.startswith("plural:"):
            # Checked below, once every singular's author is known (and filled).
            continue
        elif source.startswith("openmoji:"):
            hexcode = source.split(":", 1)[1]
            info = openmoji.get(hexcode)
            if not info:
                print(f"{word}: OpenMoji has no {hexcode}")
                problems += 1
                continue
            name = cldr_name(annotations, hexcode)
            if args.fill:
                row["author"], row["cldr"] = info["openmoji_author"], name
            elif row["author"] != info["openmoji_author"] or row["cldr"] != name:
                print(f"{word}: manifest says {row['author']!r}/{row['cldr']!r}, "
                      f"the packages {info['openmoji_author']!r}/{name!r} (run with --fill)")
                problems += 1
            with open(os.path.join(args.openmoji, "color", "svg", hexcode + ".svg"), encoding="utf-8") as f:
                text = f.read()
            try:
                svg = convert(word, hexcode, text, info)
            except ValueError as e:
                print(f"{word}: {hexcode}.svg {e}")
                problems += 1
                continue
            with open(os.path.join(out_dir, word + ".svg"), "w", encoding="utf-8") as f:
                f.write(svg)
        else:
            print(f"{word}: unknown source {source!r}")
            problems += 1
            continue
        if name == "-":
            verdict = "(no CLDR name)"
        elif plain(name) == word:
            verdict = "= key"
            same += 1
        else:
            verdict = "differs: " + (row["note"] if row["note"] not in ("", "-") else "NO NOTE")
        print(f"{word:<12} {source:<20} {name:<24} {verdict}")
    problems += check_plurals(rows, out_dir, args.fill)
    if args.fill:
        manifest.write(args.manifest, header, rows)
    print(f"{len(rows)} keys, {same} named as in CLDR, {problems} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
