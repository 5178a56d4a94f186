"""Reads and writes the pictogram manifest (puzzles/pictograms/manifest.tsv):
the one place the Python tools know its columns."""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.normpath(os.path.join(HERE, "..", "..", "pictograms", "manifest.tsv"))
COLUMNS = ["word", "source", "author", "cldr", "also", "note", "blind", "read"]


def read(path):
    """The header's comment lines and the rows, as dicts by column name."""
    header, rows = [], []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") or not line.strip():
                header.append(line)
                continue
            fields = line.split("\t")
            if len(fields) != len(COLUMNS):
                sys.exit(f"{path}:{number}: {len(fields)} columns, not {len(COLUMNS)}")
            rows.append(dict(zip(COLUMNS, fields)))
    return header, rows


def write(path, header, rows):
    with open(path, "w", encoding="utf-8") as f:
        for line in header:
            f.write(line + "\n")
        for row in sorted(rows, key=lambda r: r["word"]):
            f.write("\t".join(row[c] for c in COLUMNS) + "\n")
