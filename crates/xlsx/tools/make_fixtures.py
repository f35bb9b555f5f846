#!/usr/bin/python3
"""Makes the small fixture workbooks of the reader tests in tests/data.

LibreOffice saves a sheet with DataPilot tables (`make_fixtures.py pivots` makes only that one);
openpyxl writes workbooks with values, styles, merges, names, validations, conditional
formats, comments, tables, panes and page setup; LibreOffice headless converts a csv file and
an ods file (made with odfpy) to xlsx and exports each result again as csv, the values the
reader must agree with. lo_charts.xlsx holds charts LibreOffice saved: openpyxl draws them, LibreOffice
converts the file to xlsx with chart parts of its own. Run from anywhere:
python3 crates/xlsx/tools/make_fixtures.py (all), or with the argument "charts" for lo_charts.xlsx only.
"""
import csv
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

from openpyxl import Workbook
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule, ColorScaleRule, FormulaRule
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side
from openpyxl.workbook.defined_name import DefinedName
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.table import Table, TableStyleInfo

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "tests", "data")


def openpyxl_features(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Region", "Units", "Price", "Date"])
    rows = [("North", 10, 2.5, datetime.date(2024, 1, 2)), ("South", 7, 3.25, datetime.date(2024, 2, 29)),
            ("East", 0, -1.5, datetime.date(1999, 12, 31)), ("West", 123456789, 0.1, datetime.date(2030, 6, 1))]
    for r in rows:
        ws.append(list(r))
    ws["E1"] = "Total"
    ws["E2"] = "=B2*C2"
    ws["F1"] = True
    ws["F2"] = "line one\nline two"
    ws["F3"] = "  padded  "
    ws["A1"].font = Font(name="Arial", size=12, bold=True, color="FF0000")
    ws["B1"].fill = PatternFill("solid", fgColor="FFFF00")
    ws["C2"].number_format = "0.00%"
    ws["D1"].alignment = Alignment(horizontal="center", vertical="top", wrap_text=True)
    ws["E1"].border = Border(left=Side(style="thin"), bottom=Side(style="double"))
    ws["E1"].font = Font(italic=True, underline="single", color="FF00B050")
    ws.merge_cells("G1:H2")
    ws.freeze_panes = "B2"
    ws["A2"].comment = Comment("Check this", "Ann")
    ws["A3"].hyperlink = "https://example.com/page"
    dv = DataValidation(type="list", formula1='"Yes,No"', allow_blank=True)
    dv.add("J1:J5")
    ws.add_data_validation(dv)
    dv2 = DataValidation(type="whole", operator="greaterThan", formula1="0")
    dv2.add("B2:B5")
    ws.add_data_validation(dv2)
    ws.conditional_formatting.add("B2:B5", CellIsRule(operator="greaterThan", formula=["5"], font=Font(bold=True)))
    ws.conditional_formatting.add("C2:C5", ColorScaleRule(start_type="min", start_color="FFF8696B", end_type="max", end_color="FF63BE7B"))
    ws.conditional_formatting.add("A2:A5", FormulaRule(formula=['LEN(A2)>4'], fill=PatternFill("solid", bgColor="FFC7CE")))
    ws.page_setup.orientation = "landscape"
    ws.page_setup.paperSize = ws.PAPERSIZE_A4
    ws.page_margins.left = 0.5
    t = wb.create_sheet("Table")
    t.append(["Name", "Score"])
    for i in range(1, 6):
        t.append(["p%d" % i, i * 10])
    tab = Table(displayName="Scores", ref="A1:B6")
    tab.tableStyleInfo = TableStyleInfo(name="TableStyleMedium9", showRowStripes=True)
    t.add_table(tab)
    wb.defined_names.append(DefinedName("Units", attr_text="Data!$B$2:$B$5"))
    wb.defined_names.append(DefinedName("Rate", attr_text="0.07"))
    wb.save(path)


def openpyxl_plain(path):
    wb = Workbook()
    ws = wb.active
    ws.title = "Numbers & Text"
    for r in range(1, 21):
        ws.append([r, r * 0.5, "row %d" % r, r % 3 == 0, None, "x" * (r % 4)])
    hidden = wb.create_sheet("Hidden")
    hidden.sheet_state = "hidden"
    hidden["B2"] = "=SUM('Numbers & Text'!A1:A20)"
    wb.save(path)


def soffice(src, fmt, outdir):
    profile = tempfile.mkdtemp(prefix="lo-profile-")
    try:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", fmt,
                        "--outdir", outdir, src], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=180)
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def make_ods(path):
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.table import Table as OTable, TableRow, TableCell
    from odf.text import P
    doc = OpenDocumentSpreadsheet()
    table = OTable(name="Sheet One")
    for row in [("label", "value"), ("alpha", 1.25), ("beta", -7), ("gamma", 1000000)]:
        tr = TableRow()
        for v in row:
            if isinstance(v, str):
                tc = TableCell(valuetype="string")
            else:
                tc = TableCell(valuetype="float", value=v)
            tc.addElement(P(text=str(v)))
            tr.addElement(tc)
        table.addElement(tr)
    doc.spreadsheet.addElement(table)
    doc.save(path)


def openpyxl_charts(path):
    from openpyxl.chart import BarChart, LineChart, PieChart, Reference, ScatterChart, Series
    from openpyxl.chart.trendline import Trendline
    wb = Workbook()
    ws = wb.active
    ws.title = "Sales 2024"
    ws.append(["Month", "North", "South"])
    for i, m in enumerate(["Jan", "Feb", "Mar", "Apr", "May", "Jun"]):
        ws.append([m, 10 + 3 * i, 20 - 2 * i])
    cats = Reference(ws, min_col=1, min_row=2, max_row=7)
    data = Reference(ws, min_col=2, min_row=1, max_col=3, max_row=7)
    bar = BarChart()
    bar.title = "Columns"
    bar.add_data(data, titles_from_data=True)
    bar.set_categories(cats)
    bar.series[0].trendline = Trendline(trendlineType="linear")
    ws.add_chart(bar, "E1")
    line = LineChart()
    line.title = "Lines"
    line.add_data(data, titles_from_data=True)
    line.set_categories(cats)
    ws.add_chart(line, "E16")
    pie = PieChart()
    pie.add_data(Reference(ws, min_col=2, min_row=1, max_row=7), titles_from_data=True)
    pie.set_categories(cats)
    ws.add_chart(pie, "E31")
    xy = ScatterChart()
    xy.series.append(Series(Reference(ws, min_col=3, min_row=2, max_row=7),
                            Reference(ws, min_col=2, min_row=2, max_row=7), title="South by North"))
    ws.add_chart(xy, "E46")
    wb.save(path)


def lo_charts(work):
    src = os.path.join(work, "lo_charts_src.xlsx")
    openpyxl_charts(src)
    out = os.path.join(work, "charts")
    os.makedirs(out, exist_ok=True)
    # Converted from xlsx to xlsx, the charts are written by LibreOffice's own filter.
    soffice(src, "xlsx:Calc MS Excel 2007 XML", out)
    shutil.copy(os.path.join(out, "lo_charts_src.xlsx"), os.path.join(DATA, "lo_charts.xlsx"))


def lo_pivots(path):
    """A sheet of sales with two DataPilot tables that LibreOffice saves as xlsx PivotTables: one
    with a row and a column field and two data fields, one with a page field."""
    import time
    import uno
    from com.sun.star.beans import PropertyValue
    from com.sun.star.connection import NoConnectException
    from com.sun.star.table import CellAddress, CellRangeAddress

    def prop(name, value):
        p = PropertyValue()
        p.Name = name
        p.Value = value
        return p

    profile = tempfile.mkdtemp(prefix="lo-profile-")
    pipe = "plvpivot%d" % os.getpid()
    proc = subprocess.Popen(
        ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--invisible", "--norestore",
         "--nologo", "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if time.monotonic() > deadline:
                    raise SystemExit("LibreOffice did not start")
                time.sleep(0.25)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.Name = "Data"
        rows = [("Region", "Product", "Sales", "Units"), ("East", "Pens", 10, 1), ("West", "Pens", 20, 2),
                ("East", "Ink", 30, 3), ("North", "Ink", 40, 4), ("West", "Ink", 50, 5)]
        for r, row in enumerate(rows):
            for c, v in enumerate(row):
                cell = sheet.getCellByPosition(c, r)
                if isinstance(v, str):
                    cell.String = v
                else:
                    cell.Value = v
        ROW, COLUMN, PAGE, DATA = (uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", n)
                                   for n in ("ROW", "COLUMN", "PAGE", "DATA"))

        def pilot(name, at, layout):
            tables = sheet.getDataPilotTables()
            desc = tables.createDataPilotDescriptor()
            src = CellRangeAddress()
            src.Sheet, src.StartColumn, src.StartRow, src.EndColumn, src.EndRow = 0, 0, 0, 3, len(rows) - 1
            desc.setSourceRange(src)
            fields = desc.getDataPilotFields()
            for index, orientation, function in layout:
                f = fields.getByIndex(index)
                f.Orientation = orientation
                if function:
                    f.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", function)
            dest = CellAddress()
            dest.Sheet, dest.Column, dest.Row = 0, at[0], at[1]
            tables.insertNewByName(name, dest, desc)

        pilot("Sales by region", (6, 2), [(0, ROW, None), (1, COLUMN, None), (2, DATA, "SUM"), (3, DATA, "COUNT")])
        pilot("Units by product", (6, 14), [(0, PAGE, None), (1, ROW, None), (3, DATA, "MAX")])
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(path)), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        shutil.rmtree(profile, ignore_errors=True)


def main():
    os.makedirs(DATA, exist_ok=True)
    if sys.argv[1:] == ["charts"]:
        work = tempfile.mkdtemp(prefix="fixtures-")
        try:
            lo_charts(work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        return
    lo_pivots(os.path.join(DATA, "pivot_lo.xlsx"))
    if sys.argv[1:] == ["pivots"]:
        return 0
    openpyxl_features(os.path.join(DATA, "openpyxl_features.xlsx"))
    openpyxl_plain(os.path.join(DATA, "openpyxl_plain.xlsx"))
    work = tempfile.mkdtemp(prefix="fixtures-")
    try:
        src_csv = os.path.join(work, "lo_csv.csv")
        with open(src_csv, "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["name", "count", "ratio"])
            for i in range(1, 11):
                w.writerow(["item %d" % i, i * 3, i / 4])
        make_ods(os.path.join(work, "lo_ods.ods"))
        for stem, src in (("lo_csv", src_csv), ("lo_ods", os.path.join(work, "lo_ods.ods"))):
            out = os.path.join(work, "x")
            os.makedirs(out, exist_ok=True)
            soffice(src, "xlsx", out)
            shutil.copy(os.path.join(out, stem + ".xlsx"), os.path.join(DATA, stem + ".xlsx"))
            again = os.path.join(work, "y")
            os.makedirs(again, exist_ok=True)
            soffice(os.path.join(DATA, stem + ".xlsx"), "csv", again)
            shutil.copy(os.path.join(again, stem + ".csv"), os.path.join(DATA, stem + ".csv"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
