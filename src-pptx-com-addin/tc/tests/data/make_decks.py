#!/usr/bin/env python3
"""Writes presentations holding charts of the other add-in, one deck a chart kind.

    make_decks.py OUTPUT_FOLDER

Each deck has one slide with the add-in's data object (an OLE object of program
id "TCLayout.ActiveDocument.1" whose compound file holds the XML stream
"think-cellXML"), the chart's native graphic frame (with its chart part unless
the kind says "bare") and a tagged label shape. The compound file is written
here (512-byte sectors, the stream in the mini stream or in regular sectors);
each one is read back with olefile before the deck is written, and the decks
open in LibreOffice. Prints the decks' names.
"""
import io
import json
import os
import struct
import sys
import zipfile

NS = {
    "a": "http://schemas.openxmlformats.org/drawingml/2006/main",
    "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "p": "http://schemas.openxmlformats.org/presentationml/2006/main",
    "c": "http://schemas.openxmlformats.org/drawingml/2006/chart",
}
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
EMU = 12700


def cfb(streams):
    """A compound file of streams in the root storage, 512-byte sectors."""
    S, END, FREE, FATSECT = 512, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFD
    mini, mini_fat, starts = b"", [], []
    for name, data in streams:
        if len(data) < 4096 and data:
            n = (len(data) + 63) // 64
            starts.append(len(mini_fat))
            mini_fat += [len(mini_fat) + k + 1 if k + 1 < n else END for k in range(n)]
            mini += data.ljust(n * 64, b"\0")
        else:
            starts.append(None)
    secs = lambda n: (n + S - 1) // S
    dir_n, mf_n, mini_n = secs((len(streams) + 1) * 128), secs(len(mini_fat) * 4), secs(len(mini))
    big = [secs(len(d)) if starts[i] is None else 0 for i, (_, d) in enumerate(streams)]
    body = dir_n + mf_n + mini_n + sum(big)
    fat_n = 1
    while body + fat_n > fat_n * (S // 4):
        fat_n += 1
    fat = [FATSECT] * fat_n
    def run(n):
        first = len(fat)
        fat.extend(first + k + 1 if k + 1 < n else END for k in range(n))
        return first if n else END
    dir_at, mf_at, mini_at = run(dir_n), run(mf_n), run(mini_n)
    for i, n in enumerate(big):
        if starts[i] is None:
            starts[i] = run(n)
    fat += [FREE] * (fat_n * (S // 4) - len(fat))
    def entry(name, kind, child, right, start, size):
        raw = name.encode("utf-16-le")
        return (raw.ljust(64, b"\0") + struct.pack("<HBB3I", len(raw) + 2, kind, 1, FREE, right, child)
                + b"\0" * 36 + struct.pack("<3I", start, size, 0))
    d = entry("Root Entry", 5, 1 if streams else FREE, FREE, mini_at if mini else END, len(mini))
    for i, (name, data) in enumerate(streams):
        d += entry(name, 2, FREE, i + 2 if i + 1 < len(streams) else FREE, starts[i], len(data))
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
              + b"\0" * 10 + struct.pack("<IIII", fat_n, dir_at, 0, 4096)
              + struct.pack("<IIII", mf_at if mini_fat else END, mf_n, END, 0)
              + b"".join(struct.pack("<I", i if i < fat_n else FREE) for i in range(109)))
    out = header.ljust(S, b"\0") + b"".join(struct.pack("<I", v) for v in fat)
    out += d.ljust(dir_n * S, b"\0")
    out += b"".join(struct.pack("<I", v) for v in mini_fat).ljust(mf_n * S, b"\0")
    out += mini.ljust(mini_n * S, b"\0")
    for i, (_, data) in enumerate(streams):
        if big[i]:
            out += data.ljust(big[i] * S, b"\0")
    return out


class Data:
    """The add-in's slide data, object by object."""

    def __init__(self):
        self.items, self.objects = [], []

    def obj(self, cls, oid, body=""):
        self.objects.append(f'<{cls} id="{oid}">{body}</{cls}>')

    def xml(self):
        elems = "".join(f'<elem idref="{i}"/>' for i in self.items)
        return f'<root><version val="1"/><CContainerSE id="1"><m_cse>{elems}</m_cse></CContainerSE>{"".join(self.objects)}</root>'


def txt(t):
    return f'<m_varval type="5">{t}</m_varval>'


def num(v):
    return f'<m_varval type="1" val="{v:g}"/>'


def refs(field, ids):
    return f"<{field}>" + "".join(f'<elem idref="{i}"/>' for i in ids) + f"</{field}>"


def fill(idx):
    return f'<m_fill><m_bVisible val="1"/><m_col><m_msothmcolidx val="{idx}"/></m_col></m_fill>'


def sequence(kind, cats, series, values, totals=False, equals=(), arrows=False, secondary=None, line_groups=(),
             markers=None):
    """markers: series position to the marker its points carry."""
    d = Data()
    d.items.append(10)
    axes = '<m_daxisPrimaryValue idref="30"/>' + ('<m_daxisSecondaryValue idref="31"/>' if secondary else "")
    d.obj("CSequenceChartSE", 10, f'<m_ect val="{kind}"/><m_pptseqchart idref="11"/><m_dtable idref="12"/>'
          '<m_font><m_nSize val="12"/><m_bstrNameAscii>+mn-lt</m_bstrNameAscii></m_font>' + axes)
    d.obj("CPptSeqChart", 11, "<m_bstrShapeName>TC-chart</m_bstrShapeName>")
    d.obj("CAxis", 30, '<m_linestyle><m_bVisible val="1"/></m_linestyle><m_bPercentage val="0"/>')
    if secondary:
        d.obj("CAxis", 31, '<m_linestyle><m_bVisible val="1"/></m_linestyle>')
    ser = [100 + s for s in range(len(series))]
    cols = [200 + c for c in range(len(cats))]
    groups = []
    if secondary is not None or line_groups:
        groups = [40]
        members = "".join(f'<elem val="{s}"/>' for s in line_groups)
        axis = '<m_scdaxis idref="31"/>' if secondary else '<m_scdaxis idref="30"/>'
        d.obj("CSeriesGroup", 40, f'<m_est val="1"/>{axis}<m_vecnIndex>{members}</m_vecnIndex>')
    vectors = [60] if arrows else []
    d.obj("CDataTable", 12, refs("m_cscdser", ser) + refs("ocol", cols) + refs("m_cscdsergrp", groups)
          + refs("m_cscdveccon", vectors) + '<m_fillscheme><m_internalscheme>'
          + "".join(f'<elem><m_col><m_msothmcolidx val="{5 + k}"/></m_col></elem>' for k in range(6))
          + "</m_internalscheme></m_fillscheme>")
    for s, name in enumerate(series):
        d.obj("CSeries", ser[s], f"<m_varsrc>{txt(name)}</m_varsrc>{fill(5 + s % 6)}")
    for c, cat in enumerate(cats):
        cells = [1000 + c * 100 + s for s in range(len(series))]
        body = f"<m_varsrcCategory>{txt(cat)}</m_varsrcCategory>" + refs("ocol", cells)
        if c in equals:
            body += '<m_scdscEquals idref="9"/>'
        if totals:
            body += refs("m_cscdscgrp", [3000 + c])
            d.obj("CSegmentGroup", 3000 + c, f'<m_scdsumlabel idref="{4000 + c}"/>')
            d.obj("CTextLabel", 4000 + c, "")
        d.obj("CColumn", cols[c], body)
        for s in range(len(series)):
            v = values[s][c]
            cell = (f"<m_varsrcAbsolute>{num(v)}</m_varsrcAbsolute>" if v is not None else "")
            cell += f'<m_scdlabel idref="{5000 + cells[s]}"/>'
            if markers and s in markers:
                cell += f'<m_markerprops><m_emarkerstyle val="{markers[s]}"/></m_markerprops>'
            if arrows and c in (0, len(cats) - 1) and s == len(series) - 1:
                cell += f'<m_anchorVectorConnector idref="{70 + (c > 0)}"/>'
            d.obj("CCell", cells[s], cell)
            d.obj("CTextLabel", 5000 + cells[s], "")
    d.obj("CEquals", 9)
    record = [{"name": name, "values": values[k], "fill": "#" + PALETTE[k % 6], "marker": (markers or {}).get(k)}
              for k, name in enumerate(series)]
    if arrows:
        d.obj("CSequenceChartDataVectorGibbet", 60,
              '<m_anchorSource idref="70"/><m_anchorSink idref="71"/><m_scdvecconlabel idref="61"/>')
        d.obj("CTextLabel", 61, "<m_ppttb><m_bstrShapeName>TC-arrow</m_bstrShapeName></m_ppttb>")
        d.obj("CConnector", 70)
        d.obj("CConnector", 71)
    return Record(d.xml(), record)


class Record(str):
    """A data object's XML that also says what it holds: each series' name,
    values, fill (as the deck's theme resolves it) and marker."""

    def __new__(cls, xml, series):
        made = super().__new__(cls, xml)
        made.series = series
        return made


def pie(names, values, hole=0):
    d = Data()
    d.items.append(10)
    d.obj("CPieChartSE", 10, '<m_dtable idref="12"/><m_font><m_nSize val="12"/></m_font>')
    d.obj("CDataTable", 12, refs("ocol", [20]))
    ids = [100 + i for i in range(len(names))]
    d.obj("CPieColumn", 20, f'<m_pptpiechart><m_bstrShapeName>TC-chart</m_bstrShapeName></m_pptpiechart>'
          f'<m_nHolePercent val="{hole * 100:g}"/><m_fRotationAngle val="4.71238898038469"/>' + refs("ocol", ids))
    for i, (n, v) in enumerate(zip(names, values)):
        d.obj("CSlice", ids[i], f"<m_varsrcSeries>{txt(n)}</m_varsrcSeries><m_varsrcAbsolute>{num(v)}</m_varsrcAbsolute>"
              f'{fill(5 + i % 6)}<m_piedlabel idref="{500 + i}"/>')
        d.obj("CLabel", 500 + i, f"<m_ppttb><m_bstrShapeName>TC-label-{i}</m_bstrShapeName></m_ppttb>")
    return d.xml()


def scatter(points, bubble=False):
    d = Data()
    d.items.append(10)
    d.obj("CScatterChartSE", 10, '<m_dtable idref="12"/><m_pptscatchart><m_bstrShapeName>TC-chart</m_bstrShapeName>'
          '</m_pptscatchart><m_scatdaxisX idref="30"/><m_scatdaxisY idref="31"/>')
    d.obj("CAxis", 30, '<m_linestyle><m_bVisible val="1"/></m_linestyle>')
    d.obj("CAxis", 31, '<m_linestyle><m_bVisible val="1"/></m_linestyle>')
    ids = [100 + i for i in range(len(points))]
    d.obj("CDataTable", 12, refs("ocol", ids) + refs("m_cscatdseries", [90, 91]) + '<m_fillscheme><m_internalscheme>'
          '<elem><m_col><m_msothmcolidx val="5"/></m_col></elem><elem><m_col><m_msothmcolidx val="6"/></m_col></elem>'
          '</m_internalscheme></m_fillscheme>')
    d.obj("CScatSeries", 90, f"<m_varsrc>{txt('East')}</m_varsrc>")
    d.obj("CScatSeries", 91, f"<m_varsrc>{txt('West')}</m_varsrc>")
    for i, (x, y, size, group) in enumerate(points):
        body = (f"<m_varsrcX>{num(x)}</m_varsrcX><m_varsrcY>{num(y)}</m_varsrcY>"
                f"<m_varsrcText>{txt('P' + str(i + 1))}</m_varsrcText><m_varsrcGroup>{txt(group)}</m_varsrcGroup>"
                f'<m_scatdveclblPrimary idref="{600 + i}"/>')
        if bubble:
            body += f"<m_varsrcSize>{num(size)}</m_varsrcSize>"
        d.obj("CPoint", ids[i], body)
        d.obj("CLabel", 600 + i, "")
    return d.xml()


def chart_part(cats, groups, bar_dir="col"):
    """groups: (element, grouping, [(name, values, colour, extra)])."""
    out, order = [], 0
    for el, grouping, series in groups:
        s = f"<c:{el}>" + (f'<c:barDir val="{bar_dir}"/>' if el == "barChart" else "")
        s += f'<c:grouping val="{grouping}"/>' if grouping else ""
        for name, values, colour, extra in series:
            # A line's colour is its stroke's; a bar's, pie's or area's its fill.
            fill = f'<a:solidFill><a:srgbClr val="{colour}"/></a:solidFill>'
            paint = (f'<c:spPr><a:ln w="28575">{fill}</a:ln></c:spPr>' if el == "lineChart"
                     else f"<c:spPr>{fill}</c:spPr>")
            pts = "".join(f'<c:pt idx="{i}"><c:v>{c}</c:v></c:pt>' for i, c in enumerate(cats))
            vals = "".join(f'<c:pt idx="{i}"><c:v>{v:g}</c:v></c:pt>' for i, v in enumerate(values) if v is not None)
            s += (f'<c:ser><c:idx val="{order}"/><c:order val="{order}"/><c:tx><c:strRef><c:f>Sheet1!$A${order + 2}</c:f>'
                  f'<c:strCache><c:ptCount val="1"/><c:pt idx="0"><c:v>{name}</c:v></c:pt></c:strCache></c:strRef></c:tx>'
                  f'{paint}{extra}'
                  f'<c:cat><c:strRef><c:f>Sheet1!$B$1</c:f><c:strCache><c:ptCount val="{len(cats)}"/>{pts}</c:strCache></c:strRef></c:cat>'
                  f'<c:val><c:numRef><c:f>Sheet1!$B$2</c:f><c:numCache><c:ptCount val="{len(values)}"/>{vals}</c:numCache></c:numRef></c:val></c:ser>')
            order += 1
        if el in ("barChart",):
            s += '<c:gapWidth val="150"/><c:overlap val="100"/>' if grouping != "clustered" else '<c:gapWidth val="150"/>'
        s += '<c:axId val="1"/><c:axId val="2"/>' if el != "pieChart" and el != "doughnutChart" else ""
        if el == "doughnutChart":
            s += '<c:holeSize val="50"/>'
        out.append(s + f"</c:{el}>")
    axes = ('<c:catAx><c:axId val="1"/><c:scaling/><c:delete val="0"/><c:axPos val="b"/><c:crossAx val="2"/></c:catAx>'
            '<c:valAx><c:axId val="2"/><c:scaling/><c:delete val="0"/><c:axPos val="l"/><c:crossAx val="1"/></c:valAx>')
    pie_only = all(g[0] in ("pieChart", "doughnutChart") for g in groups)
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><c:chartSpace xmlns:c="{NS["c"]}" xmlns:a="{NS["a"]}" '
            f'xmlns:r="{NS["r"]}"><c:chart><c:autoTitleDeleted val="1"/><c:plotArea><c:layout/>{"".join(out)}'
            f'{"" if pie_only else axes}</c:plotArea><c:plotVisOnly val="1"/></c:chart></c:chartSpace>')


PALETTE = ["4472C4", "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47"]
CATS = ["2022", "2023", "2024", "2025"]
VALUES = [[30, 35, 42, 50], [20, 22, 25, 24], [10, 14, 12, 18]]
SERIES = ["North", "South", "West"]


def bar_part(el, grouping, values=VALUES, series=SERIES, cats=CATS, extra=""):
    return [(el, grouping, [(n, v, PALETTE[i], extra) for i, (n, v) in enumerate(zip(series, values))])]


def stale(values):
    """Values the chart part's cache kept from before the data changed."""
    return [v + 1 for v in values]


CIRCLE = '<c:marker><c:symbol val="circle"/></c:marker>'
# The chart part lists the series in an order of its own (neither the data
# object's nor its reverse), with colours other than the data object's fills
# and a cache older than the data: the converted chart must take its values
# from the data object, its order and colours from the chart part.
LINE_PART = [("lineChart", "standard", [("West", stale(VALUES[2]), "4472C4", CIRCLE),
                                        ("North", stale(VALUES[0]), "C00000", CIRCLE),
                                        ("South", stale(VALUES[1]), "00B050", CIRCLE)])]
CLUSTERED_PART = [("barChart", "clustered", [("South", stale(VALUES[1]), "4472C4", ""),
                                             ("West", stale(VALUES[2]), "7030A0", ""),
                                             ("North", stale(VALUES[0]), "00B0F0", "")])]


KINDS = {
    "stacked": (lambda: sequence(0, CATS, SERIES, VALUES, totals=True, arrows=True), bar_part("barChart", "stacked")),
    "stacked-bare": (lambda: sequence(0, CATS, SERIES, VALUES), None),
    # Horizontal by its chart part's bar direction alone.
    "clustered": (lambda: sequence(1, CATS, SERIES, VALUES), CLUSTERED_PART, "bar"),
    "percent": (lambda: sequence(0, CATS, SERIES, VALUES), bar_part("barChart", "percentStacked")),
    # West's points carry square markers in the data object, every series
    # circles in the chart part.
    "line": (lambda: sequence(1, CATS, SERIES, VALUES, markers={2: "square"}), LINE_PART),
    "area": (lambda: sequence(13, CATS, SERIES, VALUES), bar_part("areaChart", "stacked")),
    "combo": (lambda: sequence(0, CATS, SERIES, VALUES, secondary=True, line_groups=[2]),
              [("barChart", "stacked", [(SERIES[i], VALUES[i], PALETTE[i], "") for i in (0, 1)]),
               ("lineChart", "standard", [(SERIES[2], VALUES[2], PALETTE[2], "")])]),
    "waterfall": (lambda: sequence(4, ["Start", "Q1", "Q2", "Q3", "End"], ["Profit"], [[100, -20, 35, -15, None]],
                                   equals=(4,), totals=True), None),
    "mekko": (lambda: sequence(11, CATS, SERIES, VALUES), None),
    "pie": (lambda: pie(["A", "B", "C", "D"], [40, 30, 20, 10]),
            [("pieChart", "", [("Share", [40, 30, 20, 10], PALETTE[0], "")])]),
    "donut": (lambda: pie(["A", "B", "C"], [50, 30, 20], hole=0.5),
              [("doughnutChart", "", [("Share", [50, 30, 20], PALETTE[0], "")])]),
    "scatter": (lambda: scatter([(1, 2, 0, "East"), (2, 3.5, 0, "East"), (3, 2.5, 0, "West"), (4, 5, 0, "West")]), None),
    "bubble": (lambda: scatter([(1, 2, 3, "East"), (2, 3.5, 6, "East"), (3, 2.5, 2, "West"), (4, 5, 8, "West")],
                               bubble=True), None),
}

FRAME = (80, 60, 560, 380)  # points: left, top, width, height


def deck(data_xml, part_xml):
    x, y, w, h = (v * EMU for v in FRAME)
    rels = [("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
            ("rId2", "oleObject", "../embeddings/oleObject1.bin"),
            ("rId3", "tags", "../tags/tag1.xml"), ("rId5", "tags", "../tags/tag2.xml")]
    frame = ""
    if part_xml:
        rels.append(("rId4", "chart", "../charts/chart1.xml"))
        frame = (f'<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="3" name="Chart 2"/><p:cNvGraphicFramePr/><p:nvPr>'
                 f'<p:custDataLst><p:tags r:id="rId3"/></p:custDataLst></p:nvPr></p:nvGraphicFramePr>'
                 f'<p:xfrm><a:off x="{x}" y="{y}"/><a:ext cx="{w}" cy="{h}"/></p:xfrm><a:graphic>'
                 f'<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart r:id="rId4"/>'
                 f'</a:graphicData></a:graphic></p:graphicFrame>')
    ole = ('<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="2" name="think-cell data - do not delete" hidden="1"/>'
           '<p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x="0" y="0"/><a:ext cx="1" cy="1"/></p:xfrm>'
           '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/presentationml/2006/ole">'
           '<p:oleObj name="think-cell Slide" r:id="rId2" imgW="1" imgH="1" progId="TCLayout.ActiveDocument.1">'
           '<p:embed/></p:oleObj></a:graphicData></a:graphic></p:graphicFrame>')
    label = (f'<p:sp><p:nvSpPr><p:cNvPr id="4" name="Label"/><p:cNvSpPr txBox="1"/><p:nvPr><p:custDataLst>'
             f'<p:tags r:id="rId5"/></p:custDataLst></p:nvPr></p:nvSpPr><p:spPr><a:xfrm><a:off x="{x}" y="{y + h}"/>'
             f'<a:ext cx="{w}" cy="{20 * EMU}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></p:spPr>'
             f'<p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang="en-US" sz="1000"/><a:t>+12%</a:t></a:r></a:p></p:txBody></p:sp>')
    slide = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" '
             f'xmlns:p="{NS["p"]}" xmlns:c="{NS["c"]}"><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/>'
             f'<p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>{ole}{frame}{label}</p:spTree></p:cSld></p:sld>')

    def rels_xml(items):
        body = "".join(f'<Relationship Id="{i}" Type="{REL}{k}" Target="{t}"/>' for i, k, t in items)
        return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships '
                f'xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{body}</Relationships>')

    def tags(value):
        return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:tagLst xmlns:p="{NS["p"]}">'
                f'<p:tag name="THINKCELLSHAPEDONOTDELETE" val="{value}"/></p:tagLst>')

    theme = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a="{NS["a"]}" name="Office">'
             '<a:themeElements><a:clrScheme name="Office">'
             '<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1><a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>'
             '<a:dk2><a:srgbClr val="44546A"/></a:dk2><a:lt2><a:srgbClr val="E7E6E6"/></a:lt2>'
             + "".join(f'<a:accent{i + 1}><a:srgbClr val="{c}"/></a:accent{i + 1}>' for i, c in enumerate(PALETTE))
             + '<a:hlink><a:srgbClr val="0563C1"/></a:hlink><a:folHlink><a:srgbClr val="954F72"/></a:folHlink></a:clrScheme>'
             '<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/>'
             '</a:majorFont><a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont>'
             '</a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
             '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
             '</a:fillStyleLst><a:lnStyleLst><a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
             '<a:ln w="12700"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln><a:ln w="19050"><a:solidFill>'
             '<a:schemeClr val="phClr"/></a:solidFill></a:ln></a:lnStyleLst><a:effectStyleLst><a:effectStyle><a:effectLst/>'
             '</a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>'
             '</a:effectStyleLst><a:bgFillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill><a:solidFill>'
             '<a:schemeClr val="phClr"/></a:solidFill><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:bgFillStyleLst>'
             '</a:fmtScheme></a:themeElements></a:theme>')
    clr_map = 'bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"'
    empty_tree = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
                  '<p:grpSpPr/></p:spTree></p:cSld>')
    master = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" '
              f'xmlns:p="{NS["p"]}">{empty_tree}<p:clrMap {clr_map}/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" '
              'r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>')
    layout = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" '
              f'xmlns:p="{NS["p"]}" type="blank">{empty_tree}<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>')
    pres = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:presentation xmlns:a="{NS["a"]}" xmlns:r="{NS["r"]}" '
            f'xmlns:p="{NS["p"]}"><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
            '<p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst><p:sldSz cx="12192000" cy="6858000"/>'
            '<p:notesSz cx="6858000" cy="9144000"/></p:presentation>')
    ct = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
          '<Default Extension="xml" ContentType="application/xml"/>'
          '<Default Extension="bin" ContentType="application/vnd.openxmlformats-officedocument.oleObject"/>'
          '<Override PartName="/ppt/presentation.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"/>'
          '<Override PartName="/ppt/slides/slide1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slide+xml"/>'
          '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml"/>'
          '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml"/>'
          '<Override PartName="/ppt/theme/theme1.xml" ContentType="application/vnd.openxmlformats-officedocument.theme+xml"/>'
          '<Override PartName="/ppt/charts/chart1.xml" ContentType="application/vnd.openxmlformats-officedocument.drawingml.chart+xml"/>'
          '<Override PartName="/ppt/tags/tag1.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.tags+xml"/>'
          '<Override PartName="/ppt/tags/tag2.xml" ContentType="application/vnd.openxmlformats-officedocument.presentationml.tags+xml"/>'
          '</Types>')
    ole_bytes = cfb([("think-cellXML", data_xml.encode()), ("Ole", b"\x01\x00\x00\x02" + b"\0" * 16)])
    import olefile  # the independent reader: the stream must come back as written
    with olefile.OleFileIO(io.BytesIO(ole_bytes)) as check:
        assert check.openstream("think-cellXML").read() == data_xml.encode()
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", ct)
        z.writestr("_rels/.rels", rels_xml([("rId1", "officeDocument", "ppt/presentation.xml")]))
        z.writestr("ppt/presentation.xml", pres)
        z.writestr("ppt/_rels/presentation.xml.rels", rels_xml([("rId1", "slideMaster", "slideMasters/slideMaster1.xml"),
                                                                ("rId2", "slide", "slides/slide1.xml"),
                                                                ("rId3", "theme", "theme/theme1.xml")]))
        z.writestr("ppt/slides/slide1.xml", slide)
        z.writestr("ppt/slides/_rels/slide1.xml.rels", rels_xml(rels))
        z.writestr("ppt/slideLayouts/slideLayout1.xml", layout)
        z.writestr("ppt/slideLayouts/_rels/slideLayout1.xml.rels", rels_xml([("rId1", "slideMaster", "../slideMasters/slideMaster1.xml")]))
        z.writestr("ppt/slideMasters/slideMaster1.xml", master)
        z.writestr("ppt/slideMasters/_rels/slideMaster1.xml.rels", rels_xml([("rId1", "slideLayout", "../slideLayouts/slideLayout1.xml"),
                                                                             ("rId2", "theme", "../theme/theme1.xml")]))
        z.writestr("ppt/theme/theme1.xml", theme)
        z.writestr("ppt/embeddings/oleObject1.bin", ole_bytes)
        z.writestr("ppt/tags/tag1.xml", tags("TC-chart"))
        z.writestr("ppt/tags/tag2.xml", tags("TC-arrow"))
        if part_xml:
            z.writestr("ppt/charts/chart1.xml", part_xml)
    return buf.getvalue()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for kind, (data, groups, *rest) in KINDS.items():
        cats = ["Start", "Q1", "Q2", "Q3", "End"] if kind == "waterfall" else CATS
        bar_dir = rest[0] if rest else "col"
        part = chart_part(cats, groups, bar_dir) if groups else None
        xml = data()
        with open(os.path.join(out, f"tc-{kind}.pptx"), "wb") as f:
            f.write(deck(xml, part))
        # What the deck holds, for the tests that check a converted chart
        # against its sources.
        sources = {"categories": cats, "bar_dir": bar_dir if groups else None,
                   "record": getattr(xml, "series", None),
                   "part": [{"name": n, "values": v, "colour": "#" + c,
                             "marker": "circle" if 'symbol val="circle"' in extra else None}
                            for _, _, series in groups for n, v, c, extra in series] if groups else None}
        with open(os.path.join(out, f"tc-{kind}.sources.json"), "w") as f:
            json.dump(sources, f, indent=1)
        print(f"tc-{kind}.pptx")


if __name__ == "__main__":
    main()
