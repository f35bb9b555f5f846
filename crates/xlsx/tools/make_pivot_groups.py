#!/usr/bin/python3
"""Writes a workbook whose PivotTables show a field grouped by hand: python3 make_pivot_groups.py OUT

openpyxl writes the Data sheet (Region, Sales, Units; 12 rows; Sales in the format '0.0" kg"')
and an empty Report sheet; the pivot parts are then added to the package as Excel writes them:
one cache on Data!A1:C13 whose fourth field, Area, groups the regions by hand (East and West
into Coast, North and South into Inland), and three tables on it:
  "Grouped": Area over Region down, Sum of Sales (in the kg format) and Sum of Units across.
  "Areas":   Area alone down, Sum of Sales.
  "Counted": Region down, Count of Area and Sum of Units across.
"""
import io
import sys

from openpyxl import Workbook

from pivot_parts import MAIN, RELS, add_pivots, parts_of, write


REGIONS = ["East", "West", "North", "South"]
KG = '0.0" kg"'


def rows():
    return [(REGIONS[i % 4], 10 * (1 + (i * 7) % 11), 1 + (i * 5) % 6) for i in range(12)]


def cache_xml(data):
    sales = [r[1] for r in data]
    units = [r[2] for r in data]
    definition = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<pivotCacheDefinition xmlns="%s" xmlns:r="%s" r:id="rId1" refreshedBy="Author" '
        'refreshedDate="45000.5" createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" '
        'recordCount="%d"><cacheSource type="worksheet"><worksheetSource ref="A1:C13" '
        'sheet="Data"/></cacheSource><cacheFields count="4">'
        '<cacheField name="Region" numFmtId="0"><sharedItems count="4">%s</sharedItems>'
        '<fieldGroup par="3"/></cacheField>'
        '<cacheField name="Sales" numFmtId="164"><sharedItems containsSemiMixedTypes="0" '
        'containsString="0" containsNumber="1" containsInteger="1" minValue="%d" maxValue="%d"/>'
        '</cacheField>'
        '<cacheField name="Units" numFmtId="0"><sharedItems containsSemiMixedTypes="0" '
        'containsString="0" containsNumber="1" containsInteger="1" minValue="%d" maxValue="%d"/>'
        '</cacheField>'
        '<cacheField name="Area" numFmtId="0" databaseField="0"><fieldGroup base="0">'
        '<discretePr count="4"><x v="0"/><x v="0"/><x v="1"/><x v="1"/></discretePr>'
        '<groupItems count="2"><s v="Coast"/><s v="Inland"/></groupItems></fieldGroup></cacheField>'
        '</cacheFields></pivotCacheDefinition>'
        % (MAIN, RELS, len(data), "".join('<s v="%s"/>' % r for r in REGIONS), min(sales),
           max(sales), min(units), max(units)))
    recs = "".join('<r><x v="%d"/><n v="%d"/><n v="%d"/></r>' % (REGIONS.index(r[0]), r[1], r[2])
                   for r in data)
    records = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<pivotCacheRecords xmlns="%s" xmlns:r="%s" count="%d">%s</pivotCacheRecords>'
               % (MAIN, RELS, len(data), recs))
    return definition, records


HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<pivotTableDefinition xmlns="%s" name="%%s" cacheId="7" applyNumberFormats="0" '
        'applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" '
        'applyAlignmentFormats="0" applyWidthHeightFormats="1" dataCaption="Values" '
        'updatedVersion="6" minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" '
        'createdVersion="6" indent="0" outline="1" outlineData="1" multipleFieldFilters="0">'
        % MAIN)
STYLE = ('<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" '
         'showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>')
REGION_ITEMS = ('<items count="5"><item x="0"/><item x="1"/><item x="2"/><item x="3"/>'
                '<item t="default"/></items>')
AREA_ITEMS = '<items count="3"><item x="0"/><item x="1"/><item t="default"/></items>'


def tables():
    grouped = (HEAD % "Grouped" +
               '<location ref="A3:C11" firstHeaderRow="0" firstDataRow="1" firstDataCol="1"/>'
               '<pivotFields count="4">'
               '<pivotField axis="axisRow" showAll="0">%s</pivotField>'
               '<pivotField dataField="1" showAll="0"/><pivotField dataField="1" showAll="0"/>'
               '<pivotField axis="axisRow" showAll="0">%s</pivotField></pivotFields>'
               '<rowFields count="2"><field x="3"/><field x="0"/></rowFields>'
               '<colFields count="1"><field x="-2"/></colFields>'
               '<dataFields count="2"><dataField name="Sum of Sales" fld="1" baseField="0" '
               'baseItem="0" numFmtId="164"/><dataField name="Sum of Units" fld="2" baseField="0" '
               'baseItem="0"/></dataFields>' % (REGION_ITEMS, AREA_ITEMS) + STYLE)
    areas = (HEAD % "Areas" +
             '<location ref="F3:G6" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>'
             '<pivotFields count="4"><pivotField showAll="0"/>'
             '<pivotField dataField="1" showAll="0"/><pivotField showAll="0"/>'
             '<pivotField axis="axisRow" showAll="0">%s</pivotField></pivotFields>'
             '<rowFields count="1"><field x="3"/></rowFields>'
             '<dataFields count="1"><dataField name="Sum of Sales" fld="1" baseField="0" '
             'baseItem="0"/></dataFields>' % AREA_ITEMS + STYLE)
    counted = (HEAD % "Counted" +
               '<location ref="J3:L8" firstHeaderRow="0" firstDataRow="1" firstDataCol="1"/>'
               '<pivotFields count="4">'
               '<pivotField axis="axisRow" showAll="0">%s</pivotField>'
               '<pivotField showAll="0"/><pivotField dataField="1" showAll="0"/>'
               '<pivotField dataField="1" showAll="0"/></pivotFields>'
               '<rowFields count="1"><field x="0"/></rowFields>'
               '<colFields count="1"><field x="-2"/></colFields>'
               '<dataFields count="2"><dataField name="Count of Area" fld="3" subtotal="count" '
               'baseField="0" baseItem="0"/><dataField name="Sum of Units" fld="2" baseField="0" '
               'baseItem="0"/></dataFields>' % REGION_ITEMS + STYLE)
    return [grouped, areas, counted]


def main():
    data = rows()
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Region", "Sales", "Units"])
    for r in data:
        ws.append(list(r))
    for row in ws.iter_rows(min_row=2, min_col=2, max_col=2):
        for cell in row:
            cell.number_format = KG
    wb.create_sheet("Report")
    buf = io.BytesIO()
    wb.save(buf)

    definition, records = cache_xml(data)
    parts = parts_of(buf.getvalue())
    # The cache names the kg format by the id openpyxl gave it.
    styles = parts["xl/styles.xml"]
    assert 'numFmtId="164" formatCode="0.0&quot; kg&quot;"' in styles, styles
    add_pivots(parts, tables(), definition, records, 7)
    write(sys.argv[1], parts)


if __name__ == "__main__":
    main()
