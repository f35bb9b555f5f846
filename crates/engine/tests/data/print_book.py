import sys, openpyxl
from openpyxl.styles import Font, PatternFill, Border, Side, Alignment
from openpyxl.worksheet.pagebreak import Break
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Report"
ws["A1"] = "Region"; ws["B1"] = "Quarter"; ws["C1"] = "Sales"; ws["D1"] = "Note"
for c in "ABCD":
    ws[c + "1"].font = Font(bold=True, color="FFFFFF")
    ws[c + "1"].fill = PatternFill("solid", fgColor="1F4E79")
for r in range(2, 121):
    ws.cell(r, 1, ["North", "South", "East", "West"][r % 4])
    ws.cell(r, 2, "Q%d" % (r % 4 + 1))
    ws.cell(r, 3, r * 1234.5).number_format = "#,##0.00"
ws["D2"] = "A long note that wraps inside its cell"
ws["D2"].alignment = Alignment(wrap_text=True, vertical="top")
ws.row_dimensions[2].height = 45
ws["D3"] = "Turned"
ws["D3"].alignment = Alignment(text_rotation=45)
ws.row_dimensions[3].height = 40
ws.merge_cells("E5:F6")
ws["E5"] = "Merged"
ws["E5"].alignment = Alignment(horizontal="center", vertical="center")
thin = Side(style="thin"); double = Side(style="double", color="FF0000")
ws["B8"].border = Border(left=thin, right=thin, top=thin, bottom=double)
ws["B8"].fill = PatternFill("solid", fgColor="FFF2CC")
ws.column_dimensions["D"].width = 20
ws.oddHeader.left.text = "&A"
ws.oddHeader.right.text = "Page &P of &N"
ws.oddFooter.center.text = "Confidential"
ws.print_title_rows = "1:1"
ws.row_breaks.append(Break(id=50))
ws.print_options.gridLines = True
fit = wb.create_sheet("Fit")
for r in range(1, 301):
    for c in range(1, 15):
        fit.cell(r, c, r * c)
fit.sheet_properties.pageSetUpPr.fitToPage = True
fit.page_setup.fitToWidth = 1
fit.page_setup.fitToHeight = 1
wb.save(sys.argv[1])
