#!/usr/bin/python3
"""Lists, through LibreOffice's UNO API, what LibreOffice finds in each workbook given:
python3 lo_objects.py [--charts | --points | --titles | --refresh] PROFILE_DIR FILE...

One JSON line per file: each sheet's cell values and formulas in its used area, its notes, the
macro libraries with their modules, and the sheet's drawing objects by kind (embedded objects,
controls with their labels and states, pictures). LibreOffice runs headless with a profile of its own;
no macro is run (macro security stays at its default, and nothing calls them).
With --charts, each line lists instead every sheet's charts: the chart types of their diagrams
and each series' role ranges and trend-line count. With --titles, each line lists every sheet's
charts by the main title each shows (its text, or null for none). With --points, each line lists
every sheet's charts by the values each series holds, as LibreOffice draws them. With --refresh, every DataPilot table is
refreshed from its source (and so laid out anew) before the cells are listed.
"""
import json
import os
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.connection import NoConnectException


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def data_pilots(sheet):
    """The sheet's DataPilot tables: name, source range, the fields of each orientation (the
    data layout field left out) and the data fields with their functions."""
    out = []
    tables = sheet.getDataPilotTables()
    for name in sorted(tables.getElementNames()):
        t = tables.getByName(name)
        src = t.getSourceRange()

        def names(fields):
            return [fields.getByIndex(i).Name for i in range(fields.Count)
                    if fields.getByIndex(i).Name != "Data"]

        data = t.getDataFields()
        out.append({"name": name,
                    "source": [src.Sheet, src.StartColumn, src.StartRow, src.EndColumn, src.EndRow],
                    "rows": names(t.getRowFields()), "columns": names(t.getColumnFields()),
                    "pages": names(t.getPageFields()),
                    "data": [[data.getByIndex(i).Name, data.getByIndex(i).Function.value]
                             for i in range(data.Count)]})
    return out


def refresh_pilots(doc):
    sheets = doc.Sheets
    for i in range(sheets.Count):
        tables = sheets.getByIndex(i).getDataPilotTables()
        for name in tables.getElementNames():
            tables.getByName(name).refresh()


def describe(doc):
    out = {"sheets": [], "macros": {}}
    libs = doc.BasicLibraries
    for name in libs.getElementNames():
        if not libs.hasByName(name):
            continue
        libs.loadLibrary(name)
        lib = libs.getByName(name)
        modules = sorted(lib.getElementNames())
        if modules:
            out["macros"][name] = {m: lib.getByName(m).strip() for m in modules}
    sheets = doc.Sheets
    for i in range(sheets.Count):
        sh = sheets.getByIndex(i)
        cursor = sh.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.RangeAddress
        cells = []
        for r in range(end.EndRow + 1):
            for c in range(end.EndColumn + 1):
                cell = sh.getCellByPosition(c, r)
                if cell.Type.value == "EMPTY":
                    continue
                cells.append([r, c, cell.String, cell.Formula if cell.Type.value == "FORMULA" else ""])
        objects = []
        page = sh.DrawPage
        for k in range(page.Count):
            shape = page.getByIndex(k)
            kind = shape.ShapeType.rsplit(".", 1)[-1]
            entry = [kind]
            if kind == "ControlShape":
                model = shape.Control
                entry.append(model.Label if hasattr(model, "Label") else "")
                entry.append(int(model.State) if hasattr(model, "State") else -1)
            objects.append(entry)
        notes = []
        for k in range(sh.Annotations.Count):
            a = sh.Annotations.getByIndex(k)
            notes.append([a.Position.Row, a.Position.Column, a.String])
        entry = {"name": sh.Name, "cells": cells, "objects": sorted(objects), "notes": sorted(notes)}
        pilots = data_pilots(sh)
        if pilots:
            entry["pilots"] = pilots
        out["sheets"].append(entry)
    return out


def sheet_charts(doc, key, describe_one):
    """Every sheet's name with what describe_one says of each of its charts' models."""
    out = []
    sheets = doc.Sheets
    for i in range(sheets.Count):
        sh = sheets.getByIndex(i)
        found = [describe_one(sh.Charts.getByName(name).EmbeddedObject)
                 for name in sh.Charts.getElementNames()]
        out.append({"name": sh.Name, key: found})
    return out


def chart_types_and_series(model):
    diagram = model.getFirstDiagram()
    types = []
    series = []
    for cs in diagram.getCoordinateSystems():
        for ct in cs.getChartTypes():
            types.append(ct.ChartType.rsplit(".", 1)[-1])
            for ds in ct.getDataSeries():
                ranges = {}
                for seq in ds.getDataSequences():
                    for part, key in ((seq.getValues(), "values"), (seq.getLabel(), "label")):
                        if part is None:
                            continue
                        role = part.Role if key == "values" else "label"
                        ranges[role] = part.getSourceRangeRepresentation()
                series.append({"ranges": ranges,
                               "trendlines": len(ds.getRegressionCurves())})
    return {"types": types, "series": series}


def series_points(model):
    out = []
    for cs in model.getFirstDiagram().getCoordinateSystems():
        for ct in cs.getChartTypes():
            for ds in ct.getDataSeries():
                for seq in ds.getDataSequences():
                    values = seq.getValues()
                    if values is not None and values.Role == "values-y":
                        out.append([float(v) for v in values.getData()])
    return out


def shown_title(model):
    title = model.getTitleObject() if model.HasMainTitle else None
    return "".join(part.String for part in title.getText()) if title else None


def main():
    charts = sys.argv[1] == "--charts"
    points = sys.argv[1] == "--points"
    titles = sys.argv[1] == "--titles"
    refresh = sys.argv[1] == "--refresh"
    if charts or points or titles or refresh:
        del sys.argv[1]
    profile = sys.argv[1]
    pipe = "plvobj%d" % os.getpid()
    proc = subprocess.Popen(
        ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--invisible",
         "--norestore", "--nologo", "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120
        while True:
            try:
                ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except NoConnectException:
                if time.monotonic() > deadline or proc.poll() is not None:
                    raise SystemExit("LibreOffice did not start")
                time.sleep(0.25)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        for path in sys.argv[2:]:
            doc = desktop.loadComponentFromURL(
                uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                (prop("Hidden", True), prop("MacroExecutionMode", 0)))
            if doc is None:
                print(json.dumps({"error": "LibreOffice could not open " + path}))
                continue
            if refresh:
                refresh_pilots(doc)
            if charts:
                found = sheet_charts(doc, "charts", chart_types_and_series)
            elif points:
                found = sheet_charts(doc, "points", series_points)
            elif titles:
                found = sheet_charts(doc, "titles", shown_title)
            else:
                found = describe(doc)
            print(json.dumps(found, sort_keys=True), flush=True)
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


if __name__ == "__main__":
    main()
