#!/usr/bin/python3
"""Writes the workbook of the object round-trip tests: python3 make_objects_book.py OUT.xlsm

openpyxl writes the cells; what only a desktop spreadsheet writes is added the way it stores
it: a VBA project (a compound file of our own, one module), two embedded workbooks (made with
openpyxl) with their preview pictures, a check box form control, a link to another workbook
with its cached values and two formulas that name it, and one picture shown by three anchors.
Nothing here reads or runs the macro or opens the linked workbook.
"""
import io
import re
import struct
import sys
import zipfile

from openpyxl import Workbook

from make_kept_fixtures import png

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"

MODULE_SOURCE = ('Attribute VB_Name = "Module1"\r\n'
                 'Sub KeptHello()\r\n    MsgBox "kept"\r\nEnd Sub\r\n')


# ---- the VBA project: MS-OVBA streams in a compound file ------------------------------------

def ovba_compress(data):
    """A compressed container of literal tokens only (each chunk at most 3,640 bytes here)."""
    assert len(data) <= 3640
    body = b""
    for i in range(0, len(data), 8):
        body += b"\x00" + data[i:i + 8]
    header = (len(body) + 2 - 3) | (0b011 << 12) | 0x8000
    return b"\x01" + struct.pack("<H", header) + body


def rec(rid, payload):
    return struct.pack("<HI", rid, len(payload)) + payload


def dir_stream():
    name = b"VBAProject"
    s = rec(0x0001, struct.pack("<I", 1)) + rec(0x0002, struct.pack("<I", 0x409))
    s += rec(0x0014, struct.pack("<I", 0x409)) + rec(0x0003, struct.pack("<H", 1252))
    s += rec(0x0004, name) + rec(0x0005, b"") + rec(0x0040, b"")
    s += rec(0x0006, b"") + rec(0x003D, b"") + rec(0x0007, struct.pack("<I", 0))
    s += rec(0x0008, struct.pack("<I", 0))
    s += struct.pack("<HIIH", 0x0009, 4, 1, 0)
    s += rec(0x000C, b"") + rec(0x003C, b"")
    s += rec(0x000F, struct.pack("<H", 1)) + rec(0x0013, struct.pack("<H", 0xFFFF))
    m = b"Module1"
    mu = "Module1".encode("utf-16-le")
    s += rec(0x0019, m) + rec(0x0047, mu) + rec(0x001A, m) + rec(0x0032, mu)
    s += rec(0x001C, b"") + rec(0x0048, b"") + rec(0x0031, struct.pack("<I", 0))
    s += rec(0x001E, struct.pack("<I", 0)) + rec(0x002C, struct.pack("<H", 0xFFFF))
    s += struct.pack("<HI", 0x0021, 0) + struct.pack("<HI", 0x002B, 0)
    s += struct.pack("<HI", 0x0010, 0)
    return ovba_compress(s)


def compound_file(streams):
    """A version 3 compound file; `streams` maps "VBA/dir"-style paths to bytes (< 4,096 each,
    so all live in the mini stream)."""
    FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
    names = sorted(streams)
    # Mini stream: 64-byte sectors.
    mini = b""
    minifat = []
    starts = {}
    for n in names:
        data = streams[n]
        count = max(1, (len(data) + 63) // 64)
        starts[n] = len(minifat)
        for k in range(count):
            minifat.append(len(minifat) + 1 if k + 1 < count else END)
        mini += data + b"\x00" * (count * 64 - len(data))
    # Directory entries: root, storages, streams.
    storages = sorted({n.split("/")[0] for n in names if "/" in n})
    entries = [("Root Entry", 5)] + [(s, 1) for s in storages] + [(n, 2) for n in names]

    def key(name):
        return (len(name), name.upper())

    def children_of(parent):
        out = []
        for i, (n, t) in enumerate(entries):
            if i == 0:
                continue
            p = n.rsplit("/", 1)[0] if "/" in n else ""
            if p == parent:
                out.append(i)
        return sorted(out, key=lambda i: key(entries[i][0].rsplit("/", 1)[-1]))

    links = {i: [FREE, FREE, FREE] for i in range(len(entries))}  # left, right, child
    for parent_index, parent in [(0, "")] + [(1 + k, s) for k, s in enumerate(storages)]:
        kids = children_of(parent)
        if kids:
            links[parent_index][2] = kids[0]
            for a, b in zip(kids, kids[1:]):
                links[a][1] = b
    dir_sectors = (len(entries) * 128 + 511) // 512
    minifat_bytes = b"".join(struct.pack("<I", v) for v in minifat)
    minifat_sectors = (len(minifat_bytes) + 511) // 512
    mini_sectors = (len(mini) + 511) // 512
    # Sector layout: 0 FAT, then directory, mini FAT, mini stream.
    first_dir = 1
    first_minifat = first_dir + dir_sectors
    first_mini = first_minifat + minifat_sectors
    total = first_mini + mini_sectors
    assert total <= 128
    fat = [FATSECT]
    for start, count in ((first_dir, dir_sectors), (first_minifat, minifat_sectors),
                         (first_mini, mini_sectors)):
        for k in range(count):
            fat.append(start + k + 1 if k + 1 < count else END)
    fat += [FREE] * (128 - len(fat))
    directory = b""
    for i, (n, t) in enumerate(entries):
        short = n.rsplit("/", 1)[-1]
        u = short.encode("utf-16-le") + b"\x00\x00"
        if t == 5:
            start, size = first_mini, len(mini)
        elif t == 1:
            start, size = 0, 0
        else:
            start, size = starts[n], len(streams[n])
        left, right, child = links[i]
        directory += (u + b"\x00" * (64 - len(u)) + struct.pack("<HBB", len(u), t, 1) +
                      struct.pack("<III", left, right, child) + b"\x00" * 16 + b"\x00" * 4 +
                      b"\x00" * 16 + struct.pack("<IIi", start, size, 0))
    directory += b"\x00" * (dir_sectors * 512 - len(directory))
    # Unused directory slots are empty entries with no siblings.
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\x00" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) +
              b"\x00" * 6 + struct.pack("<IIIIIIIII", 0, 1, first_dir, 0, 4096, first_minifat,
                                        minifat_sectors, END, 0))
    header += struct.pack("<I", 0) + struct.pack("<I", FREE) * 108
    assert len(header) == 512
    return (header + b"".join(struct.pack("<I", v) for v in fat) + directory +
            minifat_bytes + b"\x00" * (minifat_sectors * 512 - len(minifat_bytes)) +
            mini + b"\x00" * (mini_sectors * 512 - len(mini)))


def vba_project():
    project = ('ID="{5E5B3D51-4E8A-4C2B-9A47-6A2F1C0E9B11}"\r\nModule=Module1\r\n'
               'Name="VBAProject"\r\nHelpContextID="0"\r\nVersionCompatible32="393222000"\r\n'
               '\r\n[Host Extender Info]\r\n'
               '&H00000001={3832D640-CF90-11CF-8E43-00A0C911005A};VBE;&H00000000\r\n').encode()
    wm = b"Module1\x00" + "Module1".encode("utf-16-le") + b"\x00\x00\x00\x00"
    return compound_file({
        "PROJECT": project,
        "PROJECTwm": wm,
        "VBA/_VBA_PROJECT": b"\xCC\x61\xFF\xFF\x00\x00\x00",
        "VBA/dir": dir_stream(),
        "VBA/Module1": ovba_compress(MODULE_SOURCE.encode()),
    })


# ---- the workbook -------------------------------------------------------------------------

def embedded_book(title, value):
    wb = Workbook()
    wb.active.title = title
    wb.active["A1"] = value
    out = io.BytesIO()
    wb.save(out)
    return out.getvalue()


def rels(entries):
    s = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">' % PKG
    for e in entries:
        rid, kind, target = e[:3]
        mode = ' TargetMode="External"' if len(e) > 3 else ""
        s += '<Relationship Id="%s" Type="%s" Target="%s"%s/>' % (rid, kind, target, mode)
    return s + "</Relationships>"


def anchor(c1, r1, c2, r2):
    return ('<anchor moveWithCells="1"><from><xdr:col>%d</xdr:col><xdr:colOff>0</xdr:colOff>'
            '<xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>%d</xdr:col>'
            '<xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></to></anchor>'
            % (c1, r1, c2, r2))


def vml_shape(sid, kind, c1, r1, c2, r2, extra=""):
    return ('<v:shape id="_x0000_s%d" type="#_x0000_t%s" style="position:absolute;'
            'margin-left:60pt;margin-top:15pt;width:120pt;height:45pt;z-index:%d" %s>'
            % (sid, "75" if kind == "Pict" else "201", sid - 1024, extra))


def build(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Item", "Price", "Linked"])
    for i, p in enumerate([4.5, 7.25, 12.0], start=2):
        ws.append(["Item %d" % (i - 1), p])
    ws["D2"] = "=SUM(B2:B4)"
    ws["C2"] = "=[1]Prices!B2"
    ws["C3"] = "=[1]Prices!B3*2"
    other = wb.create_sheet("Notes")
    other["A1"] = "pictures"
    base = io.BytesIO()
    wb.save(base)
    with zipfile.ZipFile(io.BytesIO(base.getvalue())) as z:
        parts = {n: z.read(n) for n in z.namelist()}

    ct = parts["[Content_Types].xml"].decode()
    ct = ct.replace("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                    "application/vnd.ms-excel.sheet.macroEnabled.main+xml")
    add = ('<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>'
           '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
           '<Default Extension="xlsx" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"/>')
    if 'Extension="png"' not in ct:
        add += '<Default Extension="png" ContentType="image/png"/>'
    add += ('<Override PartName="/xl/ctrlProps/ctrlProp1.xml" ContentType="application/vnd.ms-excel.controlproperties+xml"/>'
            '<Override PartName="/xl/externalLinks/externalLink1.xml" '
            'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"/>'
            '<Override PartName="/xl/drawings/drawing1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>')
    parts["[Content_Types].xml"] = ct.replace("</Types>", add + "</Types>").encode()

    # The macro project and the link, from the workbook part.
    wb_rels = parts["xl/_rels/workbook.xml.rels"].decode()
    wb_rels = wb_rels.replace("</Relationships>",
                              '<Relationship Id="rIdVba" Type="http://schemas.microsoft.com/office/2006/relationships/vbaProject" Target="vbaProject.bin"/>'
                              '<Relationship Id="rIdLink" Type="%s/externalLink" Target="externalLinks/externalLink1.xml"/>'
                              "</Relationships>" % R)
    parts["xl/_rels/workbook.xml.rels"] = wb_rels.encode()
    parts["xl/vbaProject.bin"] = vba_project()
    parts["xl/externalLinks/externalLink1.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<externalLink xmlns="%s" xmlns:r="%s"><externalBook r:id="rId1"><sheetNames>'
        '<sheetName val="Prices"/></sheetNames><sheetDataSet><sheetData sheetId="0">'
        '<row r="2"><cell r="B2"><v>42</v></cell></row><row r="3"><cell r="B3"><v>8.5</v></cell></row>'
        '</sheetData></sheetDataSet></externalBook></externalLink>' % (MAIN, R)).encode()
    parts["xl/externalLinks/_rels/externalLink1.xml.rels"] = rels([
        ("rId1", R + "/externalLinkPath", "prices.xlsx", True)]).encode()
    wbx = parts["xl/workbook.xml"].decode()
    if 'xmlns:r="' not in wbx[:wbx.index(">", wbx.index("<workbook"))]:
        wbx = wbx.replace("<workbook ", '<workbook xmlns:r="%s" ' % R, 1)
    wbx = wbx.replace("</sheets>", '</sheets><externalReferences><externalReference r:id="rIdLink"/></externalReferences>')
    parts["xl/workbook.xml"] = wbx.encode()

    # Sheet 1: the linked formulas, two embedded workbooks with previews and a check box.
    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    # The values the linked workbook last gave, as a desktop spreadsheet caches them.
    for ref, value in (("C2", "42"), ("C3", "17"), ("D2", "23.75")):
        sheet = re.sub(r'(<c r="%s"[^>]*>\s*<f>[^<]*</f>)\s*(<v\s*/>|<v>\s*</v>)?' % ref,
                       lambda m: m.group(1) + "<v>%s</v>" % value, sheet)
    head_end = sheet.index(">", sheet.index("<worksheet")) + 1
    root = sheet[:head_end]
    for p, ns in (("r", R), ("mc", "http://schemas.openxmlformats.org/markup-compatibility/2006"),
                  ("x14", "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main"),
                  ("xdr", "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing")):
        if 'xmlns:%s="' % p not in root:
            root = root[:-1] + ' xmlns:%s="%s">' % (p, ns)
    sheet = root + sheet[head_end:]
    ole = ""
    for n, (sid, c1, r1) in enumerate(((1025, 5, 1), (1026, 5, 5)), start=1):
        ole += ('<mc:AlternateContent><mc:Choice Requires="x14"><oleObject progId="Excel.Sheet.12" '
                'shapeId="%d" r:id="rIdOle%d"><objectPr defaultSize="0" r:id="rIdPrev%d">%s</objectPr>'
                '</oleObject></mc:Choice><mc:Fallback><oleObject progId="Excel.Sheet.12" shapeId="%d" '
                'r:id="rIdOle%d"/></mc:Fallback></mc:AlternateContent>'
                % (sid, n, n, anchor(c1, r1, c1 + 2, r1 + 3), sid, n))
    objects = ('<legacyDrawing r:id="rIdVml"/><mc:AlternateContent><mc:Choice Requires="x14"><oleObjects>' + ole +
               '</oleObjects></mc:Choice></mc:AlternateContent>'
               '<mc:AlternateContent><mc:Choice Requires="x14"><controls><mc:AlternateContent>'
               '<mc:Choice Requires="x14"><control shapeId="1027" r:id="rIdCtrl" name="Check Box 1">'
               '<controlPr defaultSize="0" autoFill="0" autoLine="0" autoPict="0">%s</controlPr>'
               '</control></mc:Choice></mc:AlternateContent></controls></mc:Choice></mc:AlternateContent>'
               % anchor(9, 1, 11, 2))
    at = sheet.index("</worksheet>")
    for tail in ("<tableParts", "<extLst"):
        if tail in sheet:
            at = min(at, sheet.index(tail))
    sheet = sheet[:at] + objects + sheet[at:]
    parts["xl/worksheets/sheet1.xml"] = sheet.encode()
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = rels([
        ("rIdVml", R + "/vmlDrawing", "../drawings/vmlDrawing1.vml"),
        ("rIdOle1", R + "/package", "../embeddings/Microsoft_Excel_Worksheet1.xlsx"),
        ("rIdPrev1", R + "/image", "../media/preview1.png"),
        ("rIdOle2", R + "/package", "../embeddings/Microsoft_Excel_Worksheet2.xlsx"),
        ("rIdPrev2", R + "/image", "../media/preview2.png"),
        ("rIdCtrl", R + "/ctrlProp", "../ctrlProps/ctrlProp1.xml")]).encode()
    parts["xl/embeddings/Microsoft_Excel_Worksheet1.xlsx"] = embedded_book("Inner", 111)
    parts["xl/embeddings/Microsoft_Excel_Worksheet2.xlsx"] = embedded_book("Other", 222)
    parts["xl/media/preview1.png"] = png(16, 8, (200, 30, 30))
    parts["xl/media/preview2.png"] = png(16, 8, (30, 30, 200))
    parts["xl/ctrlProps/ctrlProp1.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<formControlPr xmlns="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" '
        'objectType="CheckBox" checked="Checked" lockText="1"/>').encode()
    shapes = ""
    for n, (sid, c1, r1) in enumerate(((1025, 5, 1), (1026, 5, 5)), start=1):
        shapes += (vml_shape(sid, "Pict", c1, r1, c1 + 2, r1 + 3, 'filled="t" fillcolor="window" stroked="t"') +
                   '<v:imagedata o:relid="rId%d" o:title=""/><x:ClientData ObjectType="Pict"><x:SizeWithCells/>'
                   '<x:Anchor>%d, 0, %d, 0, %d, 0, %d, 0</x:Anchor><x:CF>Pict</x:CF><x:AutoPict/></x:ClientData></v:shape>'
                   % (n, c1, r1, c1 + 2, r1 + 3))
    shapes += (vml_shape(1027, "Checkbox", 9, 1, 11, 2, 'filled="f" stroked="f" o:insetmode="auto"') +
               '<v:textbox style="mso-direction-alt:auto" o:singleclick="f"><div style="text-align:left">'
               '<font face="Tahoma" size="160" color="auto">Check Box 1</font></div></v:textbox>'
               '<x:ClientData ObjectType="Checkbox"><x:SizeWithCells/><x:Anchor>9, 0, 1, 0, 11, 0, 2, 0</x:Anchor>'
               '<x:AutoFill>False</x:AutoFill><x:AutoLine>False</x:AutoLine><x:TextVAlign>Center</x:TextVAlign>'
               '<x:Checked>1</x:Checked><x:NoThreeD/></x:ClientData></v:shape>')
    parts["xl/drawings/vmlDrawing1.vml"] = (
        '<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" '
        'xmlns:x="urn:schemas-microsoft-com:office:excel"><o:shapelayout v:ext="edit">'
        '<o:idmap v:ext="edit" data="1"/></o:shapelayout>'
        '<v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" o:preferrelative="t" '
        'path="m@4@5l@4@11@9@11@9@5xe" filled="f" stroked="f"><v:stroke joinstyle="miter"/>'
        '<v:path o:extrusionok="f" gradientshapeok="t" o:connecttype="rect"/><o:lock v:ext="edit" aspectratio="t"/>'
        '</v:shapetype><v:shapetype id="_x0000_t201" coordsize="21600,21600" o:spt="201" '
        'path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/><v:path shadowok="f" '
        'o:extrusionok="f" strokeok="f" fillok="f" o:connecttype="rect"/><o:lock v:ext="edit" shapetype="t"/>'
        '</v:shapetype>' + shapes + '</xml>').encode()
    parts["xl/drawings/_rels/vmlDrawing1.vml.rels"] = rels([
        ("rId1", R + "/image", "../media/preview1.png"),
        ("rId2", R + "/image", "../media/preview2.png")]).encode()

    # Sheet 2: one picture shown by three anchors.
    sheet2 = parts["xl/worksheets/sheet2.xml"].decode()
    if 'xmlns:r="' not in sheet2[:sheet2.index(">", sheet2.index("<worksheet"))]:
        sheet2 = sheet2.replace("<worksheet ", '<worksheet xmlns:r="%s" ' % R, 1)
    parts["xl/worksheets/sheet2.xml"] = sheet2.replace("</worksheet>", '<drawing r:id="rIdD"/></worksheet>').encode()
    parts["xl/worksheets/_rels/sheet2.xml.rels"] = rels([("rIdD", R + "/drawing", "../drawings/drawing1.xml")]).encode()
    pics = ""
    for n, row in enumerate((2, 8, 14), start=1):
        pics += ('<xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>'
                 '<xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col>'
                 '<xdr:colOff>0</xdr:colOff><xdr:row>%d</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>'
                 '<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="%d" name="Picture %d"/><xdr:cNvPicPr/></xdr:nvPicPr>'
                 '<xdr:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill>'
                 '<xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1219200" cy="762000"/></a:xfrm>'
                 '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr></xdr:pic><xdr:clientData/>'
                 '</xdr:twoCellAnchor>' % (row, row + 4, n + 1, n))
    parts["xl/drawings/drawing1.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="%s">%s</xdr:wsDr>'
        % (R, pics)).encode()
    parts["xl/drawings/_rels/drawing1.xml.rels"] = rels([("rId1", R + "/image", "../media/shared.png")]).encode()
    parts["xl/media/shared.png"] = png(32, 20, (20, 160, 60))

    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", parts.pop("[Content_Types].xml"))
        for n, b in parts.items():
            z.writestr(n, b)


if __name__ == "__main__":
    build(sys.argv[1])
