"""The workbook of cell formats that the format tests print and draw, and what each cell shows.

Usage: format_book.py BOOK.xlsx [TOP-LEFT ZOOM] writes the workbook (its view starting at the
cell TOP-LEFT, at ZOOM percent, when given); format_book.py --cases prints CASES as JSON.

Row n holds the label r<n> in column A and case n in column B: a value under a number format
(sections, conditions, colours, locale tags, fractions, scientific and elapsed time, text
sections) or under conditional formats (font colours, fills, a colour scale, stop-if-true and
priorities, a rule's own number format). Each case names what a reader sees: the words, their
colour and the fill behind them (RRGGBB), and whether LibreOffice shows it as Excel does (it
truncates a time's seconds, has no colour 3 of the palette, ignores a locale's system date,
draws the bright green of its own palette, and lets one rule win a cell)."""
import json
import sys

# (value, number format, rules, words, colour, fill, LibreOffice shows it so). Rules are Python
# statements over the helpers below, run for the case's cell `at` in row `row`.
CASES = [
    (-3.5, "0.00;[Red]-0.00", "", "-3.50", "FF0000", "FFFFFF", True),
    (-1234.5, "#,##0.00_);[Red](#,##0.00)", "", "(1,234.50)", "FF0000", "FFFFFF", True),
    (50, "[<100][Blue]0;[>=1000][Red]#,##0;0.0", "", "50", "0000FF", "FFFFFF", True),
    (1500, "[<100][Blue]0;[>=1000][Red]#,##0;0.0", "", "1,500", "FF0000", "FFFFFF", True),
    (500, "[<100][Blue]0;[>=1000][Red]#,##0;0.0", "", "500.0", "000000", "FFFFFF", True),
    (3.14159, "# ??/??", "", "3 14/99", "000000", "FFFFFF", True),
    (0.3, "# ?/8", "", "2/8", "000000", "FFFFFF", True),
    (12345, "##0.0E+0", "", "12.3E+3", "000000", "FFFFFF", True),
    (0.000123, "0.0E+00", "", "1.2E-04", "000000", "FFFFFF", True),
    (1.5, "[h]:mm:ss", "", "36:00:00", "000000", "FFFFFF", True),
    (0.0625, "[mm]:ss", "", "90:00", "000000", "FFFFFF", True),
    (45000.5678, "h:mm:ss", "", "13:37:38", "000000", "FFFFFF", False),
    ("hi", '0;-0;"zero";@"!"', "", "hi!", "000000", "FFFFFF", True),
    (0, '0;-0;"zero";@"!"', "", "zero", "000000", "FFFFFF", True),
    (45000, "[$-409]mmmm d, yyyy", "", "March 15, 2023", "000000", "FFFFFF", True),
    (45000, "[$-x-sysdate]dddd, mmmm dd, yyyy", "", "Wednesday, March 15, 2023", "000000",
     "FFFFFF", False),
    (1234.5, "[$\u20ac-407] #,##0.00", "", "\u20ac 1,234.50", "000000", "FFFFFF", True),
    (1234, "[$\u00a5-411]#,##0", "", "\u00a51,234", "000000", "FFFFFF", True),
    (1234567, '#,##0.0,,"M"', "", "1.2M", "000000", "FFFFFF", True),
    (-12.5, '_($* #,##0.00_);_($* (#,##0.00);_($* "-"??_);_(@_)', "", "$ (12.50)", "000000",
     "FFFFFF", True),
    (0.75, "h:mm AM/PM", "", "6:00 PM", "000000", "FFFFFF", True),
    (2, '[=1]"one";[=2]"two";0', "", "two", "000000", "FFFFFF", True),
    (-0.5, '[<0]"neg";"pos"', "", "neg", "000000", "FFFFFF", True),
    (1.23456, "?.???", "", "1.235", "000000", "FFFFFF", True),
    ("abc", "0;-0;0;[Blue]@", "", "abc", "0000FF", "FFFFFF", True),
    (5, "[Magenta]@", "", "5", "000000", "FFFFFF", True),
    (-5, "[Color10]0;[Color3]-0", "", "-5", "FF0000", "FFFFFF", False),
    (5, "[Green]General", "", "5", "008000", "FFFFFF", False),
    # Conditional formats over the cell's own look.
    (15, "General", "add(cell('greaterThan', '10'), font('FFFF0000', True))", "15", "FF0000",
     "FFFFFF", True),
    (5, "General", "add(cell('between', '3', '7'), fill('FFFFFF00'))", "5", "000000", "FFFF00",
     True),
    ("ABc", "General", "add(expr('NOT(ISERROR(SEARCH(\"ab\",{c})))'), font('FFFF0000', False))",
     "ABc", "FF0000", "FFFFFF", True),
    # A rule that matches and stops leaves the later rule's red text out.
    (7, "General", "add(cell('greaterThan', '5'), fill('FFFFFF00'), stop=True); "
     "add(cell('greaterThan', '0'), font('FFFF0000', False))", "7", "000000", "FFFF00", True),
    (3, "General", "add(cell('greaterThan', '5'), fill('FFFFFF00'), stop=True); "
     "add(cell('greaterThan', '0'), font('FFFF0000', False))", "3", "FF0000", "FFFFFF", True),
    # The first rule's font colour wins; the second still gives its fill.
    (8, "General", "add(cell('greaterThan', '0'), font('FF0000FF', False)); "
     "add(cell('greaterThan', '1'), font('FFFF0000', False), fill('FF00B050'))", "8", "0000FF",
     "00B050", False),
    # The rule's own number format replaces the cell's.
    (1234567, "0.00", "add(cell('greaterThan', '1000'), numfmt('#,##0.0,,\"M\"'))", "1.2M",
     "000000", "FFFFFF", True),
    # A colour scale from red through yellow to green over this cell and the next two.
    (0, "General", "scale(3)", "0", "000000", "F8696B", True),
    (50, "General", "", "50", "000000", "FFEB84", True),
    (100, "General", "", "100", "000000", "63BE7B", True),
]


def write(path, top_left=None, zoom=None):
    from openpyxl import Workbook
    from openpyxl.formatting.rule import ColorScaleRule, Rule
    from openpyxl.styles import Font, PatternFill
    from openpyxl.styles.differential import DifferentialStyle
    from openpyxl.styles.numbers import NumberFormat

    wb = Workbook()
    ws = wb.active
    ws.column_dimensions["B"].width = 34
    ids = [300]

    def cell(op, *formulas):
        return dict(type="cellIs", operator=op, formula=list(formulas))

    def expr(formula):
        return dict(type="expression", formula=[formula])

    def font(rgb, bold):
        return dict(font=Font(color=rgb, bold=bold))

    def fill(rgb):
        return dict(fill=PatternFill(bgColor=rgb, fill_type="solid"))

    def numfmt(code):
        ids[0] += 1
        return dict(numFmt=NumberFormat(numFmtId=ids[0], formatCode=code))

    def add(kind, *looks, stop=False):
        style = {}
        for look in looks:
            style.update(look)
        kind = dict(kind, formula=[f.replace("{c}", at) for f in kind["formula"]])
        ws.conditional_formatting.add(
            at, Rule(dxf=DifferentialStyle(**style), stopIfTrue=stop or None, **kind))

    def scale(n):
        ws.conditional_formatting.add("%s:B%d" % (at, row + n - 1), ColorScaleRule(
            start_type="min", start_color="FFF8696B", mid_type="percentile", mid_value=50,
            mid_color="FFFFEB84", end_type="max", end_color="FF63BE7B"))

    for row, (value, code, rules, *_) in enumerate(CASES, 1):
        at = "B%d" % row
        ws.cell(row=row, column=1, value="r%d" % row)
        ws[at] = value
        ws[at].number_format = code
        exec(rules)
    if top_left:
        ws.sheet_view.topLeftCell = top_left
        ws.sheet_view.zoomScale = zoom
    wb.save(path)


if __name__ == "__main__":
    if sys.argv[1] == "--cases":
        print(json.dumps(CASES))
    else:
        write(sys.argv[1], *(sys.argv[2:3] + [int(z) for z in sys.argv[3:4]]))
