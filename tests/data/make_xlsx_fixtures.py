#!/usr/bin/python3
"""Makes the .xlsx fixtures of the engine's tests in tests/data/xlsx/.

  lo_content.xlsx   written by LibreOffice (headless) from a flat ODF sheet:
                    Cyrillic texts, numbers, the text "05", a formula, bold
                    cells, column widths, two sheets (one with a space in its
                    name) and workbook-level named ranges.
  openpyxl.xlsx     written by python3-openpyxl: booleans, a formula without a
                    cached value, a workbook name, a sheet-scoped name, a
                    print area, a column width.
  handmade.xlsx     written here part by part: rich-text and inline strings,
                    phonetic runs, cached formula values of every kind, cells
                    without addresses, "_x000D_" escapes, prefixed elements,
                    a calculation chain, quoted and non-range names.

Needs soffice (LibreOffice) on PATH and Debian's python3-openpyxl; run it
with Debian's /usr/bin/python3. Commit the files it makes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "xlsx")

FODS = """<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
 <office:automatic-styles>
  <style:style style:name="co1" style:family="table-column"><style:table-column-properties style:column-width="6cm"/></style:style>
  <style:style style:name="co2" style:family="table-column"><style:table-column-properties style:column-width="1.7cm"/></style:style>
  <style:style style:name="ce1" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>
 </office:automatic-styles>
 <office:body>
  <office:spreadsheet>
   <table:table table:name="Содержание">
    <table:table-column table:style-name="co1"/>
    <table:table-column table:style-name="co2" table:number-columns-repeated="3"/>
    <table:table-row>
     <table:table-cell table:style-name="ce1" office:value-type="string"><text:p>Заголовок</text:p></table:table-cell>
     <table:table-cell table:style-name="ce1" office:value-type="string"><text:p>Страница</text:p></table:table-cell>
     <table:table-cell table:style-name="ce1" office:value-type="string"><text:p>Год</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Статья о Москве</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="12"><text:p>12</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="1995"><text:p>1995</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>05</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="3.25"><text:p>3.25</text:p></table:table-cell>
     <table:table-cell office:value-type="float" office:value="-7"><text:p>-7</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>Ёжик в тумане &amp; «кавычки»</text:p></table:table-cell>
     <table:table-cell/>
     <table:table-cell table:formula="of:=[.B2]*2" office:value-type="float" office:value="24"><text:p>24</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell table:number-columns-repeated="4"/>
     <table:table-cell office:value-type="string"><text:p>Конец</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <table:table table:name="Мой лист">
    <table:table-row>
     <table:table-cell office:value-type="string"><text:p>x</text:p></table:table-cell>
    </table:table-row>
    <table:table-row>
     <table:table-cell/>
     <table:table-cell office:value-type="float" office:value="42"><text:p>42</text:p></table:table-cell>
    </table:table-row>
   </table:table>
   <table:named-expressions>
    <table:named-range table:name="Выпуск_1995_05" table:base-cell-address="$Содержание.$A$1" table:cell-range-address="$Содержание.$A$2:$C$4"/>
    <table:named-range table:name="abc" table:base-cell-address="$'Мой лист'.$A$1" table:cell-range-address="$'Мой лист'.$A$1:$B$2"/>
   </table:named-expressions>
  </office:spreadsheet>
 </office:body>
</office:document>
"""


def make_lo():
    tmp = tempfile.mkdtemp(prefix="ogl-fixtures-")
    try:
        src = os.path.join(tmp, "lo_content.fods")
        with open(src, "w", encoding="utf-8") as f:
            f.write(FODS)
        subprocess.run(["soffice", "-env:UserInstallation=file://" + tmp + "/profile", "--headless",
                        "--convert-to", "xlsx", "--outdir", tmp, src], check=True, timeout=180,
                       stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, "lo_content.xlsx"), os.path.join(OUT, "lo_content.xlsx"))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def make_openpyxl():
    import openpyxl
    from openpyxl.workbook.defined_name import DefinedName
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Данные"
    ws["A1"] = "Текст"
    ws["B1"] = True
    ws["C1"] = False
    ws["A2"] = 0.1
    ws["B2"] = 1234567890123
    ws["C2"] = "=SUM(A2:B2)"
    ws["A3"] = "  пробелы  "
    ws["D4"] = "последняя"
    ws.column_dimensions["A"].width = 30
    ws.print_area = "A1:C3"
    wb.create_sheet("Второй")["A1"] = "второй лист"
    wb.defined_names.append(DefinedName("Общее", attr_text="Данные!$A$1:$C$2"))
    wb.defined_names.append(DefinedName("Местное", attr_text="Данные!$A$3", localSheetId=0))
    wb.save(os.path.join(OUT, "openpyxl.xlsx"))


MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"
DECL = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'


def make_handmade():
    parts = {}
    parts["[Content_Types].xml"] = DECL + (
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/xl/calcChain.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"/>'
        '</Types>')
    parts["_rels/.rels"] = DECL + (
        '<Relationships xmlns="%s"><Relationship Id="rId1" '
        'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
        'Target="/xl/workbook.xml"/></Relationships>' % PKG)
    parts["xl/_rels/workbook.xml.rels"] = DECL + (
        '<Relationships xmlns="%s">'
        '<Relationship Id="rId7" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId3" Type="%s/worksheet" Target="/xl/worksheets/sheet2.xml"/>'
        '<Relationship Id="rId4" Type="%s/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId5" Type="%s/calcChain" Target="calcChain.xml"/>'
        '</Relationships>' % (PKG, REL, REL, REL, REL))
    parts["xl/workbook.xml"] = DECL + (
        '<workbook xmlns="%s" xmlns:rel="%s"><sheets>'
        '<sheet name="Лист1" sheetId="1" rel:id="rId7"/>'
        '<sheet name="Лист с пробелом" sheetId="5" rel:id="rId3"/>'
        '</sheets><definedNames>'
        '<definedName name="Кавычки">\'Лист с пробелом\'!$A$1:$B$2</definedName>'
        '<definedName name="формула">Лист1!$A$1+1</definedName>'
        '<definedName name="Скрытое" hidden="1">Лист1!$A$1</definedName>'
        '<definedName name="_xlnm.Print_Area" localSheetId="0">Лист1!$A$1:$C$5</definedName>'
        '<definedName name="Простое">Лист1!$B$2</definedName>'
        '</definedNames><calcPr calcId="191029"/></workbook>' % (MAIN, REL))
    parts["xl/sharedStrings.xml"] = DECL + (
        '<sst xmlns="%s" count="4" uniqueCount="4">'
        '<si><t>простой</t></si>'
        '<si><r><rPr><b/></rPr><t>жир</t></r><r><t xml:space="preserve"> и </t></r><r><t>курсив</t></r>'
        '<rPh sb="0" eb="1"><t>фонетика</t></rPh></si>'
        '<si><t>строка_x000D_перевод</t></si>'
        '<si><t xml:space="preserve"> </t></si>'
        '</sst>' % MAIN)
    parts["xl/worksheets/sheet1.xml"] = DECL + (
        '<worksheet xmlns="%s"><dimension ref="A1:C5"/>'
        '<cols><col min="1" max="1" width="40.5" customWidth="1"/></cols>'
        '<sheetData>'
        '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="inlineStr"><is><r><t>встро</t></r><r><t>енный</t></r></is></c></row>'
        '<row r="2" ht="30" customHeight="1"><c r="A2" t="b"><v>1</v></c><c r="B2"><f>1+1</f><v>2</v></c><c r="C2" t="str"><f>"а"&amp;"б"</f><v>аб</v></c></row>'
        '<row r="3"><c t="e"><f>1/0</f><v>#DIV/0!</v></c><c><v>1.5E-3</v></c><c t="s"><v>2</v></c></row>'
        '<row r="4" hidden="1"><c r="A4" t="s"><v>3</v></c><c r="C4" s="0"/></row>'
        '<row r="5"><c r="C5" t="inlineStr"><is><t>конец</t></is></c></row>'
        '</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>' % MAIN)
    parts["xl/worksheets/sheet2.xml"] = DECL + (
        '<x:worksheet xmlns:x="%s"><x:sheetData>'
        '<x:row r="2"><x:c r="B2"><x:v>7</x:v></x:c></x:row>'
        '</x:sheetData></x:worksheet>' % MAIN)
    parts["xl/calcChain.xml"] = DECL + (
        '<calcChain xmlns="%s"><c r="B2" i="1"/><c r="C2"/><c r="A3"/></calcChain>' % MAIN)
    with zipfile.ZipFile(os.path.join(OUT, "handmade.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts.items():
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))


def main():
    os.makedirs(OUT, exist_ok=True)
    make_handmade()
    make_openpyxl()
    if shutil.which("soffice") is None:
        sys.exit("soffice is not on PATH: lo_content.xlsx not made")
    make_lo()


if __name__ == "__main__":
    main()
