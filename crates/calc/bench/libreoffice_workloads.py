#!/usr/bin/python3
"""The three recalculation workloads of workloads_bench.cc, timed in LibreOffice.

Writes each workbook as xlsx with openpyxl, lets LibreOffice save it once with
its values, then converts that file headless twice: once with recalculation on
load turned off and once turned on. The difference is the time LibreOffice
takes to recalculate the workbook (with its own threads). Run by hand:

    /usr/bin/python3 crates/calc/bench/libreoffice_workloads.py [workdir] [names...]
"""

import os
import resource
import shutil
import subprocess
import sys
import time

import openpyxl

ROWS = 100000
KEYS = 1000

PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
  xmlns:xs="http://www.w3.org/2001/XMLSchema"
  xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>{mode}</value></prop></item>
</oor:items>
"""


def chain(wb):
    ws = wb.active
    ws.cell(1, 1, 1)
    for i in range(2, ROWS + 1):
        ws.cell(i, 1, "=A%d+1" % (i - 1))


def fan_in(wb):
    ws = wb.active
    for i in range(ROWS):
        ws.cell(i + 1, 2, i % 97 + 0.5)
    for i in range(1000):
        ws.cell(i + 1, 3, "=SUM(B$1:B$100000)/ROW()")


def key_text(k):
    return "P%d" % (1000 + k)


def mixed(wb):
    data = wb.active
    data.title = "Data"
    lookup = wb.create_sheet("Lookup")
    for i in range(KEYS):
        k = (i * 617 + 123) % KEYS
        lookup.cell(i + 1, 1, key_text(k))
        lookup.cell(i + 1, 2, k * 1.25)
    x = 88172645463325252
    mask = (1 << 64) - 1
    for i in range(ROWS):
        x ^= (x << 13) & mask
        x ^= x >> 7
        x ^= (x << 17) & mask
        r = i + 1
        data.cell(r, 1, (x % 100000) / 100.0)
        data.cell(r, 2, key_text((x >> 20) % KEYS))
        data.cell(r, 3, 40000 + i % 3650)
        data.cell(r, 4, 1 + i % 50)
        data.cell(r, 5, "=IF(A%d>500,A%d*D%d,-A%d)" % (r, r, r, r))
        data.cell(r, 6, "=VLOOKUP(B%d,Lookup!$A$1:$B$1000,2,FALSE)" % r)
        data.cell(r, 7, "=SUMIFS($A$1:$A$100000,$B$1:$B$100000,B%d)" % r)
        data.cell(r, 8, '=TEXT(C%d,"yyyy-mm-dd")' % r)


def profile(workdir, mode):
    path = os.path.join(workdir, "profile%d" % mode)
    os.makedirs(os.path.join(path, "user"), exist_ok=True)
    with open(os.path.join(path, "user", "registrymodifications.xcu"), "w") as f:
        f.write(PROFILE.format(mode=mode))
    return "file://" + path


def convert(workdir, source, mode, outdir):
    """Wall and CPU seconds of one headless conversion to xlsx."""
    os.makedirs(outdir, exist_ok=True)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t0 = time.monotonic()
    subprocess.run(["soffice", "-env:UserInstallation=" + profile(workdir, mode), "--headless",
                    "--convert-to", "xlsx", "--outdir", outdir, source],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.monotonic() - t0
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu


def main():
    workdir = sys.argv[1] if len(sys.argv) > 1 else "/tmp/lo-workloads"
    names = sys.argv[2:] or ["chain", "fan_in", "mixed"]
    os.makedirs(workdir, exist_ok=True)
    for name in names:
        wb = openpyxl.Workbook()
        globals()[name](wb)
        raw = os.path.join(workdir, name + ".xlsx")
        wb.save(raw)
        # LibreOffice's own save carries every value, so that a load without
        # recalculation has nothing left to compute.
        convert(workdir, raw, 0, os.path.join(workdir, "valued"))
        valued = os.path.join(workdir, "valued", name + ".xlsx")
        convert(workdir, valued, 1, os.path.join(workdir, "warm"))  # first start of each profile
        plain = convert(workdir, valued, 1, os.path.join(workdir, "out-never"))
        recalc = convert(workdir, valued, 0, os.path.join(workdir, "out-always"))
        print("%-7s load+save %.2f s wall %.2f s CPU; with recalculation %.2f s wall %.2f s CPU;"
              " recalculation %.2f s wall %.2f s CPU" %
              (name, plain[0], plain[1], recalc[0], recalc[1], recalc[0] - plain[0], recalc[1] - plain[1]),
              flush=True)
    shutil.rmtree(os.path.join(workdir, "warm"), ignore_errors=True)


if __name__ == "__main__":
    main()
