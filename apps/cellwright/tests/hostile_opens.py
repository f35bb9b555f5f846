"""plotvane-data opening hostile workbooks over its control channel, under a virtual display.

Usage: hostile_opens.py PROGRAM WORKDIR. Makes each file (200,000 fonts and cell styles,
1,000,000 shared strings, a 48 MiB cell text, 10,000 sheets naming one part, 100,000 merges
with 50,000 rules and 50,000 validations, parts that inflate to 960 MiB), opens it in a fresh
program and checks that it opens or is refused with the reason, and that the program then
answers a request and paints a frame. Prints the open's time and the memory it took past the
program's baseline (figures, not checks: tests do not time)."""
import os
import random
import shutil
import string
import sys
import time
import zipfile

import cellwright_control
from cellwright_control import Client

program, work = sys.argv[1], sys.argv[2]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)

CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
      '<Default Extension="xml" ContentType="application/xml"/>'
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
      '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
      '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
      '</Types>')
RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
def wbrels(extra=''):
    return ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
            + extra + '</Relationships>')
def workbook(sheets='<sheet name="Sheet1" sheetId="1" r:id="rId1"/>'):
    return f'<?xml version="1.0" encoding="UTF-8"?><workbook {NS}><sheets>{sheets}</sheets></workbook>'
STYLES = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
          '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellXfs>'
          '<dxfs count="1"><dxf><font><b/></font></dxf></dxfs></styleSheet>')
SST0 = f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="1" uniqueCount="1"><si><t>x</t></si></sst>'
def sheet(data='<row r="1"><c r="A1"><v>1</v></c></row>', after=''):
    return f'<?xml version="1.0" encoding="UTF-8"?><worksheet {NS}><sheetData>{data}</sheetData>{after}</worksheet>'
def write(out, name, parts):
    with zipfile.ZipFile(os.path.join(out, name), 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('[Content_Types].xml', CT)
        z.writestr('_rels/.rels', RELS)
        for k, v in parts.items():
            z.writestr(k, v)
    return os.path.join(out, name)


def base():
    return {'xl/workbook.xml': workbook(), 'xl/_rels/workbook.xml.rels': wbrels(), 'xl/styles.xml': STYLES,
            'xl/sharedStrings.xml': SST0, 'xl/worksheets/sheet1.xml': sheet()}


def styles():
    n = 200000
    fonts = ''.join(f'<font><sz val="{8 + i % 30}"/><name val="F{i}"/></font>' for i in range(n))
    xfs = ''.join(f'<xf numFmtId="0" fontId="{i}" fillId="0" borderId="0" applyFont="1"/>' for i in range(n))
    st = (f'<?xml version="1.0" encoding="UTF-8"?><styleSheet {NS}><fonts count="{n}">{fonts}</fonts>'
          '<fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders>'
          f'<cellXfs count="{n}">{xfs}</cellXfs></styleSheet>')
    return dict(base(), **{'xl/styles.xml': st})


def strings():
    n = 1000000
    sst = (f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="{n}" uniqueCount="{n}">' +
           ''.join(f'<si><t>s{i}</t></si>' for i in range(n)) + '</sst>')
    return dict(base(), **{'xl/sharedStrings.xml': sst})


def text():
    random.seed(1)
    t = ''.join(random.choices(string.ascii_letters, k=48 << 20))
    sst = f'<?xml version="1.0" encoding="UTF-8"?><sst {NS} count="1" uniqueCount="1"><si><t>{t}</t></si></sst>'
    return dict(base(), **{'xl/sharedStrings.xml': sst,
                           'xl/worksheets/sheet1.xml': sheet('<row r="1"><c r="A1" t="s"><v>0</v></c></row>')})


def sheets():
    sheets = ''.join(f'<sheet name="S{i}" sheetId="{i + 1}" r:id="rId1"/>' for i in range(10000))
    return dict(base(), **{'xl/workbook.xml': workbook(sheets)})


def merges():
    m = '<mergeCells count="100000">' + ''.join(f'<mergeCell ref="A{2 * i + 1}:B{2 * i + 1}"/>' for i in range(100000)) + '</mergeCells>'
    cf = ''.join(f'<conditionalFormatting sqref="C{i + 1}"><cfRule type="expression" dxfId="0" priority="{i + 1}">'
                 f'<formula>C{i + 1}&gt;{i}</formula></cfRule></conditionalFormatting>' for i in range(50000))
    dv = ('<dataValidations count="50000">' + ''.join(f'<dataValidation type="whole" sqref="D{i + 1}"><formula1>0</formula1>'
                                                        f'<formula2>{i}</formula2></dataValidation>' for i in range(50000)) +
          '</dataValidations>')
    return dict(base(), **{'xl/worksheets/sheet1.xml': sheet(after=m + cf + dv)})


def inflating():
    pad = ' ' * (480 << 20)
    return dict(base(), **{'xl/worksheets/sheet1.xml': sheet('<row r="1"><c r="A1"><v>1</v></c></row>' + pad),
                           'xl/sharedStrings.xml': SST0.replace('</sst>', pad + '</sst>')})


def rss(pid, key):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(key):
            return int(line.split()[1]) // 1024
    return 0


def settled(pid):
    """The program's resident size once it has settled: the first request is answered before
    the first frames have loaded their fonts and drawn, which add some 25 MB in the next few
    hundred milliseconds. A baseline taken earlier charges them to the open."""
    last, same = rss(pid, "VmRSS:"), 0
    deadline = time.time() + 20
    while same < 5 and time.time() < deadline:
        time.sleep(0.1)
        now = rss(pid, "VmRSS:")
        same = same + 1 if now == last else 0
        last = now
    return last


failures = []
for name, make in [("styles", styles), ("strings", strings), ("text", text), ("sheets", sheets),
                   ("merges", merges), ("inflating", inflating)]:
    path = write(work, name + ".xlsx", make())
    home = os.path.join(work, name + "-home")
    os.makedirs(home)
    log = open(os.path.join(home, "err.log"), "w+")
    proc, port = cellwright_control.start(program, {"HOME": home, "CELLWRIGHT_NO_PREFS": "1"}, log)
    try:
        c = Client(port)
        c.call("cell.get", {"cell": "A1"})
        baseline = settled(proc.pid)
        with open(f"/proc/{proc.pid}/clear_refs", "w") as f:
            f.write("5")
        started = time.time()
        opened = c.call("app.open", {"path": path})
        took = time.time() - started
        peak = rss(proc.pid, "VmHWM:") - baseline
        if opened.get("ok"):
            outcome = "opened"
        elif str(opened.get("error", "")).startswith("We can't open") and len(opened["error"]) < 400:
            outcome = "refused: " + opened["error"]
        else:
            outcome = None
            failures.append(f"{name}: neither opened nor refused with a reason: {str(opened)[:300]}")
        # The program goes on: a request is answered and a frame is painted.
        after = c.call("cell.get", {"cell": "C3"})
        if not after.get("ok"):
            failures.append(f"{name}: the next request failed: {str(after)[:300]}")
        # Every one paints, the 48 MiB text too: its cell and the formula bar lay out only the
        # start that can be seen.
        started = time.time()
        shot = c.call("ui.screenshot", {"path": os.path.join(home, "frame.png")})
        framed = time.time() - started
        painted = shot.get("ok") and os.path.exists(os.path.join(home, "frame.png"))
        if not painted:
            failures.append(f"{name}: no frame painted after the open: {str(shot)[:300]}")
        outcome = f"{outcome}, a frame in {framed * 1000:.0f} ms"
        print(f"{name}: {os.path.getsize(path) // 1024} KB, {outcome}, {took:.2f} s, +{peak} MB", flush=True)
    finally:
        proc.kill()
        proc.wait()
    os.remove(path)
for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
