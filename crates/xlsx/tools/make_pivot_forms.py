#!/usr/bin/python3
"""Writes a workbook whose PivotTables are spelled as Excel saves them: python3 make_pivot_forms.py OUT

openpyxl writes the Data sheet (Region, Product, Rep, Units, Sales; 50 rows) and an empty Report
sheet; the pivot parts are then added to the package as Excel writes them: one cache on the
whole columns Data!A1:E1048576 (its fields hold the blank item the empty rows give) and three
tables on it in the three forms, with captions and a data position of their own:
  "Compact": compact form, Region and Product down, Sum of Sales; rowHeaderCaption "Area"; an
             empty row after each region.
  "Outline": outline form (compact="0" on the table and its fields), Rep then Region down,
             Product across, Sum of Units and Count of Sales down the rows before Rep
             (dataOnRows, dataPosition 0); Rep's subtotals at the bottom, and Region in tabular
             form without subtotals.
  "Tabular": tabular form, Region and Rep down with subtotals on Region only, Sum of Sales and
             Sum of Units across; dataCaption "Figures", grandTotalCaption "Everything".
"""
import io
import sys

from openpyxl import Workbook

from pivot_parts import MAIN, RELS, add_pivots, parts_of, write


REGIONS = ["East", "West", "North"]
PRODUCTS = ["Pen", "Ink", "Pad"]
REPS = ["Ann", "Bob", "Cy", "Dee"]


def rows():
    out = []
    for i in range(50):
        out.append((REGIONS[(i * 7) % 3], PRODUCTS[(i * 5 + i // 3) % 3], REPS[(i * 3 + i // 4) % 4],
                    1 + (i * 13) % 9, 10 * (1 + (i * 17) % 23)))
    return out


def first_seen(values):
    seen = []
    for v in values:
        if v not in seen:
            seen.append(v)
    return seen


def cache_xml(data):
    fields = []
    items = {}
    for k, name in enumerate(["Region", "Product", "Rep"]):
        items[k] = first_seen([r[k] for r in data])
        shared = "".join('<s v="%s"/>' % v for v in items[k]) + "<m/>"
        fields.append('<cacheField name="%s" numFmtId="0"><sharedItems containsBlank="1" count="%d">%s'
                      "</sharedItems></cacheField>" % (name, len(items[k]) + 1, shared))
    for k, name in ((3, "Units"), (4, "Sales")):
        vals = [r[k] for r in data]
        fields.append('<cacheField name="%s" numFmtId="0"><sharedItems containsString="0" '
                      'containsBlank="1" containsNumber="1" containsInteger="1" minValue="%d" '
                      'maxValue="%d"/></cacheField>' % (name, min(vals), max(vals)))
    definition = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<pivotCacheDefinition xmlns="%s" xmlns:r="%s" r:id="rId1" refreshedBy="Author" '
        'refreshedDate="45000.5" createdVersion="6" refreshedVersion="6" minRefreshableVersion="3" '
        'recordCount="%d"><cacheSource type="worksheet"><worksheetSource ref="A1:E1048576" '
        'sheet="Data"/></cacheSource><cacheFields count="5">%s</cacheFields></pivotCacheDefinition>'
        % (MAIN, RELS, len(data), "".join(fields)))
    recs = []
    for r in data:
        recs.append("<r>" + "".join('<x v="%d"/>' % items[k].index(r[k]) for k in range(3)) +
                    '<n v="%d"/><n v="%d"/></r>' % (r[3], r[4]))
    records = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
               '<pivotCacheRecords xmlns="%s" xmlns:r="%s" count="%d">%s</pivotCacheRecords>'
               % (MAIN, RELS, len(data), "".join(recs)))
    return definition, records, items


def field_items(n, subtotal=True):
    return '<items count="%d">%s%s</items>' % (n + 1 + (1 if subtotal else 0),
                                               "".join('<item x="%d"/>' % i for i in range(n + 1)),
                                               '<item t="default"/>' if subtotal else "")


HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<pivotTableDefinition xmlns="%s" name="%%s" cacheId="1" applyNumberFormats="0" '
        'applyBorderFormats="0" applyFontFormats="0" applyPatternFormats="0" '
        'applyAlignmentFormats="0" applyWidthHeightFormats="1" updatedVersion="6" '
        'minRefreshableVersion="3" useAutoFormatting="1" itemPrintTitles="1" createdVersion="6" '
        'indent="0" multipleFieldFilters="0" %%s>' % MAIN)
STYLE = ('<pivotTableStyleInfo name="PivotStyleLight16" showRowHeaders="1" showColHeaders="1" '
         'showRowStripes="0" showColStripes="0" showLastColumn="1"/></pivotTableDefinition>')


def tables(items):
    n = [len(items[k]) for k in range(3)]
    compact = (HEAD % ("Compact", 'dataCaption="Values" rowHeaderCaption="Area" outline="1" '
                       'outlineData="1"') +
               '<location ref="A3:B22" firstHeaderRow="1" firstDataRow="1" firstDataCol="1"/>'
               '<pivotFields count="5">'
               '<pivotField axis="axisRow" showAll="0" insertBlankRow="1">%s</pivotField>'
               '<pivotField axis="axisRow" showAll="0">%s</pivotField>'
               '<pivotField showAll="0"/><pivotField showAll="0"/>'
               '<pivotField dataField="1" showAll="0"/></pivotFields>'
               '<rowFields count="2"><field x="0"/><field x="1"/></rowFields>'
               '<dataFields count="1"><dataField name="Sum of Sales" fld="4" baseField="0" '
               'baseItem="0"/></dataFields>' % (field_items(n[0]), field_items(n[1])) + STYLE)
    outline = (HEAD % ("Outline", 'dataCaption="Values" dataOnRows="1" dataPosition="0" '
                       'compact="0" compactData="0" outline="1" outlineData="1"') +
               '<location ref="H3:M16" firstHeaderRow="1" firstDataRow="2" firstDataCol="2"/>'
               '<pivotFields count="5">'
               '<pivotField axis="axisRow" compact="0" outline="0" showAll="0" '
               'defaultSubtotal="0">%s</pivotField>'
               '<pivotField axis="axisCol" compact="0" outline="0" showAll="0">%s</pivotField>'
               '<pivotField axis="axisRow" compact="0" showAll="0" subtotalTop="0">%s</pivotField>'
               '<pivotField dataField="1" compact="0" showAll="0"/>'
               '<pivotField dataField="1" compact="0" showAll="0"/></pivotFields>'
               '<rowFields count="3"><field x="-2"/><field x="2"/><field x="0"/></rowFields>'
               '<colFields count="1"><field x="1"/></colFields>'
               '<dataFields count="2"><dataField name="Sum of Units" fld="3" baseField="0" '
               'baseItem="0"/><dataField name="Count of Sales" fld="4" subtotal="count" '
               'baseField="0" baseItem="0"/></dataFields>' % (field_items(n[0], False), field_items(n[1]),
                                                field_items(n[2]))
               + STYLE)
    tabular = (HEAD % ("Tabular", 'dataCaption="Figures" grandTotalCaption="Everything" '
                       'compact="0" compactData="0"') +
               '<location ref="P3:S24" firstHeaderRow="1" firstDataRow="2" firstDataCol="2"/>'
               '<pivotFields count="5">'
               '<pivotField axis="axisRow" compact="0" outline="0" showAll="0">%s</pivotField>'
               '<pivotField compact="0" outline="0" showAll="0"/>'
               '<pivotField axis="axisRow" compact="0" outline="0" showAll="0" '
               'defaultSubtotal="0">%s</pivotField>'
               '<pivotField dataField="1" compact="0" outline="0" showAll="0"/>'
               '<pivotField dataField="1" compact="0" outline="0" showAll="0"/></pivotFields>'
               '<rowFields count="2"><field x="0"/><field x="2"/></rowFields>'
               '<colFields count="1"><field x="-2"/></colFields>'
               '<dataFields count="2"><dataField name="Sum of Sales" fld="4" baseField="0" '
               'baseItem="0"/><dataField name="Sum of Units" fld="3" baseField="0" '
               'baseItem="0"/></dataFields>' % (field_items(n[0]), field_items(n[2], False))
               + STYLE)
    return [compact, outline, tabular]


def main():
    data = rows()
    wb = Workbook()
    ws = wb.active
    ws.title = "Data"
    ws.append(["Region", "Product", "Rep", "Units", "Sales"])
    for r in data:
        ws.append(list(r))
    wb.create_sheet("Report")
    buf = io.BytesIO()
    wb.save(buf)

    definition, records, items = cache_xml(data)
    parts = parts_of(buf.getvalue())
    add_pivots(parts, tables(items), definition, records, 1)
    write(sys.argv[1], parts)


if __name__ == "__main__":
    main()
