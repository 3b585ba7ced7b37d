#!/usr/bin/python3
"""Makes the fixtures of the engine's lossless-save tests in tests/data/lossless/.

Each holds what a workbook of the editors may hold beyond the program's own
texts and numbers: characters outside Windows-1251 (in cells, sheet names and
defined names), two sheet names that look alike in that code page
("Café", "Cafè"), booleans, error values, dates, blank and empty texts.

  openpyxl.xlsx   written by python3-openpyxl: booleans, errors, an ISO date
                  cell (t="d"), a date with a number format, Unicode names.
  handmade.xlsx   written here part by part: formula results of every kind
                  (a blank and an empty text among them), rich text, a macro
                  sheet whose cells point into the shared-string table, a
                  worksheet part stored in UTF-16, an empty text outside a
                  formula, an array formula whose second cell holds an empty
                  formula element, and a defined name with relative parts.
  external.xls    written here record by record: defined names pointing into
                  another workbook (an external SUPBOOK with its sheet) beside
                  one of the workbook's own, a name pointing at a sheet-local
                  name, and a chart sheet.
  xlwt.xls        written by python3-xlwt: booleans, errors, Unicode texts and
                  sheet names, a date, a NaN number.
  libreoffice.xls written by LibreOffice (headless) from openpyxl.xlsx
                  plus formulas, merged cells, a hyperlink, a comment and a
                  chart: Unicode defined names, formula results, drawings.

Needs Debian's python3-openpyxl, python3-xlwt and soffice on PATH; run it with
/usr/bin/python3. Commit the files it makes.
"""
import datetime
import os
import shutil
import subprocess
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "lossless")
CAFE = "Café Göthe — ½ ✓"


def make_openpyxl(path, with_formulas=False):
    import openpyxl
    from openpyxl.workbook.defined_name import DefinedName

    wb = openpyxl.Workbook()
    wb.iso_dates = True
    ws = wb.active
    ws.title = "Blätt1"
    ws["A1"] = CAFE
    ws["A2"] = True
    ws["A3"] = False
    ws["A4"] = "#N/A"
    ws["A4"].data_type = "e"
    ws["A5"] = "#DIV/0!"
    ws["A5"].data_type = "e"
    ws["A6"] = datetime.datetime(1995, 5, 17, 10, 30)
    ws["A7"] = 12.5
    ws["A8"] = "Статья о Москве"
    ws["A9"] = "  "
    ws["B1"] = "Текст"
    ws["B2"] = 7
    if with_formulas:
        ws["C1"] = '=B1&"-"'
        ws["C2"] = '=B2>5'
        ws["C3"] = '=1/0'
        ws["C4"] = '=""'
        ws["C5"] = '="  "'
    cafe = wb.create_sheet("Café")
    cafe["A1"] = "первый"
    cafe2 = wb.create_sheet("Cafè")
    cafe2["A1"] = "второй"
    cyr = wb.create_sheet("Синонимы")
    cyr["A1"] = CAFE
    cyr["B1"] = "ещё"
    if with_formulas:
        cyr.merge_cells("C1:D2")
        cyr["E1"] = "ссылка"
        cyr["E1"].hyperlink = "https://example.org/archive"
        from openpyxl.chart import BarChart, Reference
        from openpyxl.comments import Comment
        cyr["A1"].comment = Comment("Заметка редактора", "Редактор")
        chart = BarChart()
        chart.add_data(Reference(ws, min_col=1, min_row=7, max_row=7))
        cyr.add_chart(chart, "G2")
    names = [("Имя", "'Blätt1'!$A$1"), ("Näme", "'Blätt1'!$A$2"), ("Nàme", "'Café'!$A$1"),
             ("Имя2", "'Синонимы'!$A$1:$B$1")]
    for name, ref in names:
        dn = DefinedName(name, attr_text=ref)
        if hasattr(wb.defined_names, "add"):
            wb.defined_names.add(dn)
        else:
            wb.defined_names.append(dn)
    wb.save(path)


HANDMADE_SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="str"><f>A1&amp;""</f><v>{cafe}</v></c></row>
<row r="2"><c r="A2" t="s"><v>1</v></c><c r="B2" t="str"><f>"  "</f><v>  </v></c></row>
<row r="3"><c r="A3" t="b"><v>1</v></c><c r="B3" t="str"><f>""</f><v></v></c></row>
<row r="4"><c r="A4" t="e"><v>#REF!</v></c><c r="B4" t="b"><f>A3</f><v>1</v></c></row>
<row r="5"><c r="A5" t="d"><v>2001-02-03T00:00:00</v></c><c r="B5" t="e"><f>NA()</f><v>#N/A</v></c></row>
<row r="6"><c r="A6" t="s"><v>2</v></c><c r="B6"><f>1+1</f><v>2</v></c></row>
<row r="7"><c r="A7" t="str"><v></v></c><c r="B7"><v>100000</v></c><c r="C7"><v>2.5E-3</v></c></row>
<row r="8"><c r="A8"><f t="array" ref="A8:B8">ROW(A1:B1)</f><v>1</v></c><c r="B8"><f/><v>1</v></c></row>
</sheetData></worksheet>"""

UTF16_SHEET = """<?xml version="1.0" encoding="UTF-16" standalone="yes"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>3</v></c><c r="B1"><v>42</v></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>{cafe}</t></is></c></row>
</sheetData></worksheet>"""

MACRO_SHEET = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<xm:macrosheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" \
xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><sheetData>
<row r="1"><c r="A1" t="s"><v>4</v></c></row>
<row r="2"><c r="A2" t="s"><v>5</v></c></row>
</sheetData></xm:macrosheet>"""

SHARED = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="6" uniqueCount="6">
<si><t>{cafe}</t></si><si><r><rPr><b/></rPr><t>Жирный</t></r><r><t> и обычный</t></r></si>
<si><t xml:space="preserve"> </t></si><si><t>в UTF-16</t></si>
<si><t>макрос один</t></si><si><t>макрос два</t></si></sst>"""

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" \
xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>
<sheet name="Формулы" sheetId="1" r:id="rId1"/><sheet name="Ωmega" sheetId="2" r:id="rId2"/>
<sheet name="Macro1" sheetId="3" r:id="rId3"/></sheets>
<definedNames><definedName name="Результат">'Формулы'!$B$1</definedName>\
<definedName name="Relative">'Формулы'!A$4:A$8</definedName></definedNames></workbook>"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" \
Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" \
Target="worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="http://schemas.microsoft.com/office/2006/relationships/xlMacrosheet" \
Target="macrosheets/sheet1.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" \
Target="sharedStrings.xml"/></Relationships>"""

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/macrosheets/sheet1.xml" ContentType="application/vnd.ms-excel.macrosheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" \
ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" \
Target="xl/workbook.xml"/></Relationships>"""


def make_handmade(path):
    parts = [
        ("[Content_Types].xml", CONTENT_TYPES.encode()),
        ("_rels/.rels", ROOT_RELS.encode()),
        ("xl/workbook.xml", WORKBOOK.encode()),
        ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS.encode()),
        ("xl/worksheets/sheet1.xml", HANDMADE_SHEET.format(cafe=CAFE).encode()),
        ("xl/worksheets/sheet2.xml", UTF16_SHEET.format(cafe=CAFE).encode("utf-16")),
        ("xl/macrosheets/sheet1.xml", MACRO_SHEET.encode()),
        ("xl/sharedStrings.xml", SHARED.format(cafe=CAFE).encode()),
    ]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def make_external(path):
    """A BIFF8 workbook whose names point into another workbook."""
    import struct
    import sys

    sys.path.insert(0, HERE)
    from make_biff5_fixtures import compound_file, rec

    def ustr(text, count=2):
        return struct.pack("<H" if count == 2 else "<B", len(text)) + b"\x01" + text.encode("utf-16-le")

    def name(text, rgce, itab=0):
        return rec(0x0018, struct.pack("<HBBHHHBBBB", 0, 0, len(text), len(rgce), 0, itab, 0, 0, 0, 0)
                   + b"\x01" + text.encode("utf-16-le") + rgce)

    def area3d(ixti, r1, r2, c1, c2):
        return struct.pack("<BHHHHH", 0x3B, ixti, r1, r2, c1, c2)

    def bof(dt):
        return rec(0x0809, struct.pack("<HHHHII", 0x0600, dt, 0x0DBB, 0x07CC, 0x41, 0x06))

    head = bof(0x0005) + rec(0x0042, struct.pack("<H", 1200))
    head += rec(0x0031, struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + ustr("Arial", 1))
    head += rec(0x00E0, struct.pack("<HHHBBBBIIH", 0, 0, 0, 0x20, 0, 0, 0, 0, 0, 0x20C0))  # the cells' format
    bound_at = len(head) + 4
    head += rec(0x0085, struct.pack("<IBB", 0, 0, 0) + ustr("Данные", 1))
    chart_at = len(head) + 4
    head += rec(0x0085, struct.pack("<IBB", 0, 0, 2) + ustr("Диаграмма", 1))  # a chart sheet
    head += rec(0x01AE, struct.pack("<HH", 1, 0x0401))  # this workbook
    head += rec(0x01AE, struct.pack("<H", 1) + ustr("\x01other.xls") + ustr("Итоги"))  # another one
    head += rec(0x0017, struct.pack("<H", 2) + struct.pack("<HHH", 0, 0, 0) + struct.pack("<HHH", 1, 0, 0))
    head += name("Своё", area3d(0, 0, 1, 0, 0))
    head += name("Чужое", area3d(1, 4, 9, 1, 2))
    head += name("Местное", area3d(0, 2, 3, 0, 0), itab=1)  # local to the sheet "Данные"
    head += name("Ссылка", struct.pack("<BHHH", 0x39, 0, 3, 0))  # the third name, through the sheet's entry
    head += rec(0x000A)
    sheet = bof(0x0010) + rec(0x0200, struct.pack("<IIHHH", 0, 2, 0, 1, 0))
    sheet += rec(0x0203, struct.pack("<HHHd", 0, 0, 0, 1.5)) + rec(0x0203, struct.pack("<HHHd", 1, 0, 0, 2.5))
    sheet += rec(0x000A)
    # The chart sheet: its BOF, a chart record (position and size) and EOF.
    chart = bof(0x0020) + rec(0x1002, struct.pack("<IIII", 0, 0, 0x01F80000, 0x01380000)) + rec(0x000A)
    stream = bytearray(head + sheet + chart)
    struct.pack_into("<I", stream, bound_at, len(head))
    struct.pack_into("<I", stream, chart_at, len(head) + len(sheet))
    with open(path, "wb") as f:
        f.write(compound_file(bytes(stream), "Workbook"))


def make_xlwt(path):
    import xlwt

    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("Blätt1")
    ws.write(0, 0, CAFE)
    ws.write(1, 0, True)
    ws.write(2, 0, False)
    ws.row(3).set_cell_error(0, 0x2A)
    ws.row(4).set_cell_error(0, "#DIV/0!")
    ws.write(5, 0, datetime.date(1995, 5, 17), xlwt.easyxf(num_format_str="DD.MM.YYYY"))
    ws.write(6, 0, 12.5)
    ws.write(7, 0, "Статья о Москве")
    ws.write(8, 0, "  ")
    ws.write(9, 0, float("nan"))  # a number no application shows
    ws.write(0, 1, "Текст")
    wb.add_sheet("Café").write(0, 0, "первый")
    wb.add_sheet("Cafè").write(0, 0, "второй")
    wb.add_sheet("Синонимы").write(0, 0, CAFE)
    wb.save(path)


def make_libreoffice(path, work):
    src = os.path.join(work, "libreoffice.xlsx")
    make_openpyxl(src, with_formulas=True)
    subprocess.run(["soffice", "-env:UserInstallation=file://" + work + "/profile", "--headless",
                    "--convert-to", "xls:MS Excel 97", "--outdir", work, src],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shutil.copy(os.path.join(work, "libreoffice.xls"), path)


def main():
    os.makedirs(OUT, exist_ok=True)
    make_openpyxl(os.path.join(OUT, "openpyxl.xlsx"))
    make_handmade(os.path.join(OUT, "handmade.xlsx"))
    make_xlwt(os.path.join(OUT, "xlwt.xls"))
    make_external(os.path.join(OUT, "external.xls"))
    work = tempfile.mkdtemp()
    try:
        make_libreoffice(os.path.join(OUT, "libreoffice.xls"), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
