"""Adds PivotTable parts to a package openpyxl wrote, as Excel writes them: one cache with its
records, and tables on it that the package's second sheet holds. Shared by the fixture writers
make_pivot_forms.py and make_pivot_groups.py."""
import io
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
CT_BASE = "application/vnd.openxmlformats-officedocument.spreadsheetml."


def parts_of(package):
    """The package's parts, name to text."""
    with zipfile.ZipFile(io.BytesIO(package)) as z:
        return {name: z.read(name).decode("utf-8") for name in z.namelist()}


def add_pivots(parts, tables, definition, records, cache_id):
    """Adds the cache (definition and records, listed by the workbook under `cache_id`) and the
    table definitions, which the second sheet gets relationships to."""
    ct = parts["[Content_Types].xml"]
    extra = ('<Override PartName="/xl/pivotCache/pivotCacheDefinition1.xml" ContentType="%s"/>'
             '<Override PartName="/xl/pivotCache/pivotCacheRecords1.xml" ContentType="%s"/>'
             % (CT_BASE + "pivotCacheDefinition+xml", CT_BASE + "pivotCacheRecords+xml"))
    report_rels = []
    for i, table in enumerate(tables, 1):
        parts["xl/pivotTables/pivotTable%d.xml" % i] = table
        parts["xl/pivotTables/_rels/pivotTable%d.xml.rels" % i] = (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">'
            '<Relationship Id="rId1" Type="%s/pivotCacheDefinition" '
            'Target="../pivotCache/pivotCacheDefinition1.xml"/></Relationships>' % (PKG_RELS, RELS))
        extra += ('<Override PartName="/xl/pivotTables/pivotTable%d.xml" ContentType="%s"/>'
                  % (i, CT_BASE + "pivotTable+xml"))
        report_rels.append('<Relationship Id="rId%d" Type="%s/pivotTable" '
                           'Target="../pivotTables/pivotTable%d.xml"/>' % (i, RELS, i))
    parts["[Content_Types].xml"] = ct.replace("</Types>", extra + "</Types>")
    parts["xl/pivotCache/pivotCacheDefinition1.xml"] = definition
    parts["xl/pivotCache/pivotCacheRecords1.xml"] = records
    parts["xl/pivotCache/_rels/pivotCacheDefinition1.xml.rels"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">'
        '<Relationship Id="rId1" Type="%s/pivotCacheRecords" Target="pivotCacheRecords1.xml"/>'
        '</Relationships>' % (PKG_RELS, RELS))
    parts["xl/worksheets/_rels/sheet2.xml.rels"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="%s">%s'
        '</Relationships>' % (PKG_RELS, "".join(report_rels)))
    wb_rels = parts["xl/_rels/workbook.xml.rels"]
    parts["xl/_rels/workbook.xml.rels"] = wb_rels.replace(
        "</Relationships>", '<Relationship Id="rIdPivot1" Type="%s/pivotCacheDefinition" '
        'Target="pivotCache/pivotCacheDefinition1.xml"/></Relationships>' % RELS)
    book = parts["xl/workbook.xml"]
    parts["xl/workbook.xml"] = book.replace(
        "</workbook>", '<pivotCaches><pivotCache xmlns:r="%s" cacheId="%d" r:id="rIdPivot1"/>'
        '</pivotCaches></workbook>' % (RELS, cache_id))


def write(path, parts):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            z.writestr(name, text)
