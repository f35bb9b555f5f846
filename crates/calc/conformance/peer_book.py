#!/usr/bin/python3
"""Writes the cases of conformance case files into one workbook and has
LibreOffice headless recalculate and save it, so that its cached values can be
compared with ours: formula-conformance OUT.xlsx then lists, per family, the
cases where the two engines differ.

usage: peer_book.py OUT.xlsx CASES.tsv...

Each case gets a sheet of its own (named after its line), its setup cells as
written and its formula in ZZ1000, where the case runner puts it; cases whose
setup names other sheets are left out.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import openpyxl

# Functions that a file names with the prefix of the version that added them.
NEWER = {
    "XLOOKUP", "XMATCH", "IFS", "SWITCH", "XOR", "MAXIFS", "MINIFS", "CONCAT", "TEXTJOIN",
    "CEILING.MATH", "FLOOR.MATH", "CEILING.PRECISE", "FLOOR.PRECISE", "ISO.CEILING",
    "TEXTBEFORE", "TEXTAFTER", "FORECAST.ETS", "FORECAST.ETS.CONFINT", "IFNA", "DAYS",
    "BITAND", "BITOR", "BITXOR", "COT", "CSC", "SEC", "ACOT", "BASE", "DECIMAL", "SORT",
    "FILTER", "UNIQUE", "SEQUENCE", "BINOM.DIST", "BINOM.INV", "CHOOSECOLS", "DROP", "TAKE",
    "BETA.INV",
}


def split(text, sep):
    out, cur, quoted, depth = [], "", False, 0
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if not quoted and ch in "({":
            depth += 1
        if not quoted and ch in ")}":
            depth -= 1
        if ch == sep and not quoted and depth <= 0:
            out.append(cur)
            cur = ""
        else:
            cur += ch
    out.append(cur)
    return out


def prefixed(formula):
    def name(m):
        n = m.group(1)
        return ("_xlfn." + n if n.upper() in NEWER else n) + "("
    return re.sub(r'(?<![A-Za-z0-9_."])([A-Za-z][A-Za-z0-9.]*)\(', name, formula)


def put(ws, ref, text):
    if text.startswith("{=") and text.endswith("}"):
        # D1:F1={=...}: a legacy array formula entered over the block (the
        # form of openpyxl 3.0, which writes the formula's block from its
        # attributes).
        first = ref.split(":")[0]
        ws[first] = "=" + prefixed(text[2:-1])
        ws.formula_attributes[first] = {"t": "array", "ref": ref}
    elif text.startswith("="):
        ws[ref] = "=" + prefixed(text[1:])
    elif len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        ws[ref] = text[1:-1].replace('""', '"')
    elif text in ("TRUE", "FALSE"):
        ws[ref] = text == "TRUE"
    elif text.startswith("#"):
        ws[ref] = "=" + text
    elif text:
        ws[ref] = float(text)


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: peer_book.py OUT.xlsx CASES.tsv...")
    out = os.path.abspath(sys.argv[1])
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for path in sys.argv[2:]:
        for line in open(path, encoding="utf-8"):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            case_id, setup, formula, _ = line.split("\t")
            # A case that reads sheets besides its own is left out: each
            # case here has one sheet, and the others would be other cases'.
            if any("!" in e.partition("=")[0] for e in (split(setup, ";") if setup else [])):
                continue
            ws = wb.create_sheet(("c%d" % (len(wb.sheetnames) + 1)))
            ws["A1000"] = case_id
            for entry in split(setup, ";") if setup else []:
                ref, _, value = entry.partition("=")
                put(ws, ref, value)
            put(ws, "ZZ1000", "=" + formula)
    with tempfile.TemporaryDirectory() as tmp:
        plain = os.path.join(tmp, "cases.xlsx")
        wb.save(plain)
        done = os.path.join(tmp, "done")
        subprocess.run(["timeout", "300", "soffice", "-env:UserInstallation=file://" + tmp + "/p",
                        "--headless", "--convert-to", "xlsx:Calc MS Excel 2007 XML",
                        "--outdir", done, plain], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.copyfile(os.path.join(done, "cases.xlsx"), out)


if __name__ == "__main__":
    main()
