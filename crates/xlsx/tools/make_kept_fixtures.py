#!/usr/bin/python3
"""Makes the fixtures of the kept-content and drawing tests in tests/data.

No peer at hand writes custom XML, printer settings, a sheet background or chart sheets, so
kept_openpyxl.xlsx starts from an openpyxl workbook and adds them with zipfile the way a
desktop spreadsheet stores them. kept_lo.xlsx is LibreOffice's own: an ods file with
user-defined document properties (made with odfpy) converted to xlsx, which gives
docProps/custom.xml. objects_script.xlsx adds to an openpyxl workbook what only a desktop
spreadsheet writes: pictures in cells as rich values, an ink stroke, a group and a chart frame
beside a picture and a text box; objects_lo.xlsx is LibreOffice's xlsx of an ods file with a
picture and a rectangle (made with odfpy). Run from anywhere: python3 crates/xlsx/tools/make_kept_fixtures.py
"""
import os
import shutil
import struct
import subprocess
import tempfile
import zipfile
import zlib

from openpyxl import Workbook

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")

R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"


def png(width, height, rgb):
    """A solid-colour PNG of the given size."""
    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def rels(entries):
    s = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">' % PKG
    for rid, kind, target in entries:
        s += '<Relationship Id="%s" Type="%s" Target="%s"/>' % (rid, kind, target)
    return s + "</Relationships>"


def add_rels(text, entries):
    extra = "".join('<Relationship Id="%s" Type="%s" Target="%s"/>' % e for e in entries)
    return text.replace("</Relationships>", extra + "</Relationships>")


def kept_openpyxl(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Month", "Sales"])
    for i, v in enumerate([12, 15, 9, 20], start=1):
        ws.append(["M%d" % i, v])
    other = wb.create_sheet("Notes")
    other["A1"] = "after the chart sheet"
    tmp = path + ".base"
    wb.save(tmp)
    with zipfile.ZipFile(tmp) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    os.remove(tmp)

    ct = parts["[Content_Types].xml"].decode()
    overrides = [
        ("/docProps/custom.xml", "application/vnd.openxmlformats-officedocument.custom-properties+xml"),
        ("/customXml/itemProps1.xml", "application/vnd.openxmlformats-officedocument.customXmlProperties+xml"),
        ("/xl/printerSettings/printerSettings1.bin",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"),
        ("/xl/chartsheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.chartsheet+xml"),
        ("/xl/drawings/drawing9.xml", "application/vnd.openxmlformats-officedocument.drawing+xml"),
        ("/xl/charts/chart9.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"),
    ]
    add = "".join('<Override PartName="%s" ContentType="%s"/>' % o for o in overrides)
    if 'Extension="png"' not in ct:
        add = '<Default Extension="png" ContentType="image/png"/>' + add
    ct = ct.replace("</Types>", add + "</Types>")
    parts["[Content_Types].xml"] = ct.encode()

    parts["_rels/.rels"] = add_rels(parts["_rels/.rels"].decode(), [
        ("rIdKeptCustom", R + "/custom-properties", "docProps/custom.xml")]).encode()
    parts["docProps/custom.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/custom-properties" '
        'xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">'
        '<property fmtid="{D5CDD505-2E9C-101B-9397-08002B2CF9AE}" pid="2" name="Project">'
        '<vt:lpwstr>Plotvane kept</vt:lpwstr></property></Properties>').encode()

    wb_rels = parts["xl/_rels/workbook.xml.rels"].decode()
    wb_rels = add_rels(wb_rels, [("rIdKeptXml", R + "/customXml", "../customXml/item1.xml"),
                                 ("rIdKeptChart", R + "/chartsheet", "chartsheets/sheet1.xml")])
    parts["xl/_rels/workbook.xml.rels"] = wb_rels.encode()
    parts["customXml/item1.xml"] = b'<?xml version="1.0"?><b:Sources xmlns:b="urn:kept-sources"><b:Source>one</b:Source></b:Sources>'
    parts["customXml/_rels/item1.xml.rels"] = rels([("rId1", R + "/customXmlProps", "itemProps1.xml")]).encode()
    parts["customXml/itemProps1.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="no"?>\n'
        '<ds:datastoreItem ds:itemID="{11111111-2222-3333-4444-555555555555}" '
        'xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/customXml"/>').encode()

    wbx = parts["xl/workbook.xml"].decode()
    # The chart sheet stands between the two worksheets.
    first_end = wbx.index("/>", wbx.index("<sheet ")) + 2
    wbx = (wbx[:first_end] + '<sheet name="Sales chart" sheetId="7" r:id="rIdKeptChart"/>' + wbx[first_end:])
    if "<fileVersion" not in wbx:
        at = wbx.index(">", wbx.index("<workbook")) + 1
        wbx = wbx[:at] + '<fileVersion appName="xl" lastEdited="7" lowestEdited="7" rupBuild="27328"/>' + wbx[at:]
    wbx = wbx.replace("</workbook>",
                      '<extLst><ext uri="{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}" '
                      'xmlns:xcalcf="http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures">'
                      '<xcalcf:calcFeatures><xcalcf:feature name="microsoft.com:RD"/>'
                      '<xcalcf:feature name="microsoft.com:LET_WF"/></xcalcf:calcFeatures></ext></extLst></workbook>')
    if 'xmlns:r="' not in wbx[:wbx.index(">", wbx.index("<workbook"))]:
        wbx = wbx.replace("<workbook ", '<workbook xmlns:r="%s" ' % R, 1)
    parts["xl/workbook.xml"] = wbx.encode()

    parts["xl/chartsheets/sheet1.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<chartsheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="%s">'
        '<sheetViews><sheetView workbookViewId="0" zoomToFit="1"/></sheetViews>'
        '<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>'
        '<drawing r:id="rId1"/></chartsheet>' % R).encode()
    parts["xl/chartsheets/_rels/sheet1.xml.rels"] = rels([("rId1", R + "/drawing", "../drawings/drawing9.xml")]).encode()
    parts["xl/drawings/drawing9.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">'
        '<xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="8666000" cy="6293000"/>'
        '<xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="Chart 1"/>'
        '<xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>'
        '<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic>'
        '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">'
        '<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId1" xmlns:r="%s"/>'
        '</a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>' % R).encode()
    parts["xl/drawings/_rels/drawing9.xml.rels"] = rels([("rId1", R + "/chart", "../charts/chart9.xml")]).encode()
    parts["xl/charts/chart9.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><c:chart><c:plotArea><c:layout/>'
        '<c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>'
        '<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:strRef><c:f>Data!$B$1</c:f></c:strRef></c:tx>'
        '<c:cat><c:strRef><c:f>Data!$A$2:$A$5</c:f></c:strRef></c:cat>'
        '<c:val><c:numRef><c:f>Data!$B$2:$B$5</c:f></c:numRef></c:val></c:ser>'
        '<c:axId val="1"/><c:axId val="2"/></c:barChart>'
        '<c:catAx><c:axId val="1"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
        '<c:axPos val="b"/><c:crossAx val="2"/></c:catAx>'
        '<c:valAx><c:axId val="2"/><c:scaling><c:orientation val="minMax"/></c:scaling><c:delete val="0"/>'
        '<c:axPos val="l"/><c:crossAx val="1"/></c:valAx></c:plotArea></c:chart></c:chartSpace>').encode()

    # The first worksheet: printer settings behind its page setup and a background picture.
    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    if 'xmlns:r="' not in sheet[:sheet.index(">", sheet.index("<worksheet"))]:
        sheet = sheet.replace("<worksheet ", '<worksheet xmlns:r="%s" ' % R, 1)
    tail = '<pageSetup orientation="landscape" r:id="rIdKeptPrinter"/><picture r:id="rIdKeptBack"/>'
    if "<pageSetup" in sheet:
        raise SystemExit("openpyxl wrote a pageSetup; adjust the fixture")
    at = sheet.index("</worksheet>")
    if "<pageMargins" in sheet:
        pm = sheet.index("<pageMargins")
        at = sheet.index("/>", pm) + 2
    sheet = sheet[:at] + tail + sheet[at:]
    parts["xl/worksheets/sheet1.xml"] = sheet.encode()
    existing = parts.get("xl/worksheets/_rels/sheet1.xml.rels")
    base = existing.decode() if existing else rels([])
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = add_rels(base, [
        ("rIdKeptBack", R + "/image", "../media/image9.png"),
        ("rIdKeptPrinter", R + "/printerSettings", "../printerSettings/printerSettings1.bin")]).encode()
    parts["xl/media/image9.png"] = png(24, 24, (230, 240, 255))
    parts["xl/printerSettings/printerSettings1.bin"] = b"DEVMODE\x00" + bytes(range(256)) * 4

    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        order = ["[Content_Types].xml"] + sorted(n for n in parts if n != "[Content_Types].xml")
        for n in order:
            z.writestr(n, parts[n])


def soffice(src, fmt, outdir):
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", fmt,
                        "--outdir", outdir, src], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def ods_to_xlsx(doc, stem, path):
    """Saves the odfpy document and copies LibreOffice's xlsx of it to path."""
    work = tempfile.mkdtemp(prefix="fixtures-")
    try:
        src = os.path.join(work, stem + ".ods")
        doc.save(src)
        soffice(src, "xlsx", work)
        shutil.copy(os.path.join(work, stem + ".xlsx"), path)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def kept_lo(path):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.meta import UserDefined
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    doc.meta.addElement(UserDefined(name="Reviewer", text="Ann"))
    doc.meta.addElement(UserDefined(name="Budget", valuetype="float", text="1250.5"))
    table = Table(name="Figures")
    for row in [("a", 1), ("b", 2)]:
        tr = TableRow()
        for v in row:
            tc = TableCell(valuetype="string") if isinstance(v, str) else TableCell(valuetype="float", value=v)
            tc.addElement(P(text=str(v)))
            tr.addElement(tc)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    ods_to_xlsx(doc, "kept_lo", path)


MS = "http://schemas.microsoft.com/office/"

INK = ('<xdr:twoCellAnchor><xdr:from><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>'
       '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>3'
       '</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:sp macro="" textlink=""><xdr:nvSpPr><xdr:cNvPr id="5" '
       'name="Ink 5"/><xdr:cNvSpPr/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1219200" '
       'cy="381000"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" '
       'b="b"/><a:pathLst><a:path w="1219200" h="381000" fill="none"><a:moveTo><a:pt x="0" y="0"/></a:moveTo>'
       '<a:lnTo><a:pt x="609600" y="381000"/></a:lnTo><a:lnTo><a:pt x="1219200" y="0"/></a:lnTo></a:path>'
       '</a:pathLst></a:custGeom><a:noFill/><a:ln w="114300" cap="flat"><a:solidFill><a:srgbClr val="FFC000">'
       '<a:alpha val="45000"/></a:srgbClr></a:solidFill><a:miter/></a:ln></xdr:spPr></xdr:sp><xdr:clientData/>'
       '</xdr:twoCellAnchor>')


def objects_script(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Objects"
    ws["A1"] = "Pictures and drawings"
    tmp = path + ".base"
    wb.save(tmp)
    with zipfile.ZipFile(tmp) as z:
        parts = {n: z.read(n) for n in z.namelist()}
    os.remove(tmp)
    ct = parts["[Content_Types].xml"].decode()
    ct = ct.replace("</Types>",
                    '<Default Extension="png" ContentType="image/png"/>'
                    '<Override PartName="/xl/drawings/drawing1.xml" '
                    'ContentType="application/vnd.openxmlformats-officedocument.drawing+xml"/>'
                    '<Override PartName="/xl/metadata.xml" ContentType="application/vnd.openxmlformats-'
                    'officedocument.spreadsheetml.sheetMetadata+xml"/></Types>')
    parts["[Content_Types].xml"] = ct.encode()
    parts["xl/media/image1.png"] = png(16, 8, (200, 30, 30))
    parts["xl/media/image2.png"] = png(8, 8, (30, 30, 200))
    sheet = parts["xl/worksheets/sheet1.xml"].decode()
    sheet = sheet.replace('<c r="A1" t="inlineStr">', '<c r="A1" t="inlineStr">', 1)
    sheet = sheet.replace("</sheetData>",
                          '<row r="5"><c r="A5" t="e" vm="1"><v>#VALUE!</v></c><c r="B5" t="e" vm="1">'
                          '<v>#VALUE!</v></c></row></sheetData>')
    sheet = sheet.replace("</worksheet>", '<drawing r:id="rIdDr"/></worksheet>')
    if 'xmlns:r=' not in sheet.split(">", 2)[1]:
        sheet = sheet.replace("<worksheet ", '<worksheet xmlns:r="%s" ' % R, 1)
    parts["xl/worksheets/sheet1.xml"] = sheet.encode()
    parts["xl/worksheets/_rels/sheet1.xml.rels"] = rels([("rIdDr", R + "/drawing", "../drawings/drawing1.xml")]).encode()
    anchor = ('<xdr:twoCellAnchor editAs="oneCell"><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff>'
              '<xdr:row>1</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>3</xdr:col><xdr:colOff>0'
              '</xdr:colOff><xdr:row>5</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to>')
    drawing = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" '
               'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="%s">' % R +
               anchor + '<xdr:pic><xdr:nvPicPr><xdr:cNvPr id="2" name="Picture 1" descr="A red bar"/>'
               '<xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed="rId1"/><a:stretch><a:fillRect/>'
               '</a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></xdr:spPr>'
               '</xdr:pic><xdr:clientData/></xdr:twoCellAnchor>' + INK +
               '<xdr:oneCellAnchor><xdr:from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>7</xdr:row>'
               '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx="1905000" cy="476250"/><xdr:sp macro="" '
               'textlink=""><xdr:nvSpPr><xdr:cNvPr id="3" name="TextBox 2"/><xdr:cNvSpPr txBox="1"/></xdr:nvSpPr>'
               '<xdr:spPr><a:prstGeom prst="rect"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val="accent1"/>'
               '</a:solidFill></xdr:spPr><xdr:txBody><a:bodyPr anchor="ctr"/><a:p><a:pPr algn="ctr"/><a:r><a:rPr '
               'sz="1400" b="1"/><a:t>Written by a script</a:t></a:r></a:p></xdr:txBody></xdr:sp><xdr:clientData/>'
               '</xdr:oneCellAnchor>'
               '<xdr:twoCellAnchor><xdr:from><xdr:col>8</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>'
               '<xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:to><xdr:col>9</xdr:col><xdr:colOff>0</xdr:colOff>'
               '<xdr:row>2</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:to><xdr:grpSp/><xdr:clientData/>'
               '</xdr:twoCellAnchor></xdr:wsDr>')
    parts["xl/drawings/drawing1.xml"] = drawing.encode()
    parts["xl/drawings/_rels/drawing1.xml.rels"] = rels([("rId1", R + "/image", "../media/image1.png")]).encode()
    wrels = parts["xl/_rels/workbook.xml.rels"].decode()
    parts["xl/_rels/workbook.xml.rels"] = add_rels(wrels, [("rIdMeta", R + "/sheetMetadata", "metadata.xml")]).encode()
    parts["xl/metadata.xml"] = (
        '<metadata xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:xlrd="%sspreadsheetml/2017/richdata"><metadataTypes count="1"><metadataType name="XLRICHVALUE" '
        'minSupportedVersion="120000"/></metadataTypes><futureMetadata name="XLRICHVALUE" count="1"><bk><extLst>'
        '<ext uri="{3e2802c4-a4d2-4d8b-9148-e3be6c30e623}"><xlrd:rvb i="0"/></ext></extLst></bk></futureMetadata>'
        '<valueMetadata count="1"><bk><rc t="1" v="0"/></bk></valueMetadata></metadata>' % MS).encode()
    parts["xl/_rels/metadata.xml.rels"] = rels([
        ("rId1", MS + "2017/06/relationships/rdRichValue", "richData/rdrichvalue.xml"),
        ("rId2", MS + "2017/06/relationships/rdRichValueStructure", "richData/rdrichvaluestructure.xml"),
        ("rId3", MS + "2022/10/relationships/richValueRel", "richData/richValueRel.xml")]).encode()
    parts["xl/richData/rdrichvalue.xml"] = (
        '<rvData xmlns="%sspreadsheetml/2017/richdata" count="1"><rv s="0"><v>0</v><v>5</v><v>Blue square</v>'
        '</rv></rvData>' % MS).encode()
    parts["xl/richData/rdrichvaluestructure.xml"] = (
        '<rvStructures xmlns="%sspreadsheetml/2017/richdata" count="1"><s t="_localImage"><k '
        'n="_rvRel:LocalImageIdentifier" t="i"/><k n="CalcOrigin" t="i"/><k n="Text" t="s"/></s></rvStructures>'
        % MS).encode()
    parts["xl/richData/richValueRel.xml"] = (
        '<richValueRels xmlns="%sspreadsheetml/2022/richvaluerel" xmlns:r="%s"><rel r:id="rId1"/></richValueRels>'
        % (MS, R)).encode()
    parts["xl/richData/_rels/richValueRel.xml.rels"] = rels([("rId1", R + "/image", "../media/image2.png")]).encode()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        order = ["[Content_Types].xml"] + sorted(n for n in parts if n != "[Content_Types].xml")
        for n in order:
            z.writestr(n, parts[n])


def objects_lo(path):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.draw import Frame, Image, Rect
    from odf.style import Style, GraphicProperties
    from odf.table import Table, TableRow, TableCell
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    fill = Style(name="blue", family="graphic")
    fill.addElement(GraphicProperties(fill="solid", fillcolor="#2e75b6"))
    doc.automaticstyles.addElement(fill)
    table = Table(name="Drawn")
    first = TableRow()
    cell = TableCell(valuetype="string")
    cell.addElement(P(text="LibreOffice objects"))
    first.addElement(cell)
    table.addElement(first)
    row = TableRow()
    row.addElement(TableCell())
    anchor = TableCell()
    href = doc.addPicture("red.png", "image/png", png(32, 16, (220, 40, 40)))
    frame = Frame(width="1.0in", height="0.5in", x="0in", y="0in", name="Red")
    frame.addElement(Image(href=href))
    anchor.addElement(frame)
    anchor.addElement(Rect(width="1.25in", height="0.625in", x="1.5in", y="0.25in", stylename=fill, name="Box"))
    row.addElement(anchor)
    table.addElement(row)
    doc.spreadsheet.addElement(table)
    ods_to_xlsx(doc, "objects_lo", path)


def main():
    os.makedirs(DATA, exist_ok=True)
    kept_openpyxl(os.path.join(DATA, "kept_openpyxl.xlsx"))
    kept_lo(os.path.join(DATA, "kept_lo.xlsx"))
    objects_script(os.path.join(DATA, "objects_script.xlsx"))
    objects_lo(os.path.join(DATA, "objects_lo.xlsx"))


if __name__ == "__main__":
    main()
