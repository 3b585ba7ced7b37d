#!/usr/bin/python3
"""Builds the .xls test fixtures in tests/data/xls/.

Run by make_xls_fixtures.sh: writes the xlwt workbook directly and the .xlsx
sources that LibreOffice then converts to .xls.
"""
import os
import sys

import openpyxl
import xlwt
from openpyxl.workbook.defined_name import DefinedName

out = sys.argv[1]
work = sys.argv[2]

# --- xlwt: values of every kind, Cyrillic, text that looks like a number.
wb = xlwt.Workbook(encoding="utf-8")
s = wb.add_sheet("Данные")
rows = [
    ["Автор", "Номер", "Год", "Доля"],
    ["Иванов И.И.", "05", 1995, 0.5],
    ["Café «x»", "12", -7, 12.34],
    ["", "", 123456789, 1e20],
]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v != "":
            s.write(r, c, v)
s.write(5, 6, "far")
s.write(4, 4, True)
s.col(0).width = 256 * 30
s2 = wb.add_sheet("Second")
s2.write(0, 0, "x")
s2.write(1, 1, 2.25)
wb.save(os.path.join(out, "xlwt_values.xls"))

# --- openpyxl sources for LibreOffice.
def lo_source():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Лист1"
    ws.append(["Заголовок", "Номер", "Число"])
    ws.append(["Статья о ёлках", "05", 1995])
    ws.append(["Second row", "7", 2.5])
    ws.append([None, None, -3])
    ws["E6"] = "далеко"
    ws.column_dimensions["A"].width = 40
    ws2 = wb.create_sheet("Лист2")
    ws2["A1"] = "B"
    ws2["B2"] = 42
    wb.defined_names.append(DefinedName("first_block", attr_text="Лист1!$A$2:$C$3"))
    wb.defined_names.append(DefinedName("one_cell", attr_text="Лист2!$B$2"))
    # Names the engine keeps as they are: a formula, a sheet-local name, an autofilter range.
    wb.defined_names.append(DefinedName("calc", attr_text="1+2"))
    wb.defined_names.append(DefinedName("local_one", localSheetId=1, attr_text="Лист2!$A$1"))
    ws.auto_filter.ref = "A1:C4"
    wb.save(os.path.join(work, "lo_values.xlsx"))

SHEETS = ["Содержание", "Авторы", "Рубрики", "Авторы (свод)", "Рубрики (свод)",
          "Триплеты", "Типы рубрик", "Синонимы", "Сборные рубрики", "Группы рубрик"]

def content_source():
    wb = openpyxl.Workbook()
    first = True
    for name in SHEETS:
        ws = wb.active if first else wb.create_sheet(name)
        ws.title = name
        first = False
    ws = wb["Содержание"]
    ws.append(["Год", "Номер", "Страница", "Рубрика", "Автор", "Заглавие", "Файл"])
    for i in range(40):
        ws.append([1995, "05", i + 1, "Рубрика %d" % (i % 3), "Автор %d" % i, "Статья %d" % i, "1995_05.pdf"])
    for i in range(10):
        ws.append([1996, "01", i + 1, "Рубрика", "Автор", "Статья 96/%d" % i, "1996_01.pdf"])
    ws.column_dimensions["F"].width = 60
    ws.column_dimensions["A"].width = 8
    wb["Авторы"].append(["Автор", "Статей"])
    wb["Авторы"].append(["Иванов И.И.", 3])
    wb["Синонимы"].append(["ёжик", "Ёжик"])
    wb.defined_names.append(DefinedName("vol_1995_05", attr_text="'Содержание'!$A$2:$G$41"))
    wb.defined_names.append(DefinedName("vol_1996_01", attr_text="'Содержание'!$A$42:$G$51"))
    wb.save(os.path.join(work, "content.xlsx"))

def formulas_source():
    # Formulas the engine keeps while their cells keep their values: a number
    # result, a text result, a column filled down (one shared formula), a
    # reference to another sheet, a defined name, an array formula.
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "Содержание"
    ws.append(["Число", "Вдвое", "Текст", "Склейка"])
    for i in range(1, 6):
        ws.append([i, "=A%d*2" % (i + 1), "строка %d" % i, '=C%d&" и всё"' % (i + 1)])
    ws["F1"] = "=SUM(числа)"
    ws["F2"] = "=Итоги!A1+1"
    ws["F3"] = "=SUM(A2:A6*2)"
    ws.formula_attributes["F3"] = {"t": "array", "ref": "F3"}
    ws2 = wb.create_sheet("Итоги")
    ws2["A1"] = 100
    ws2["A2"] = "=COUNTA(Содержание!A:A)"
    wb.defined_names.append(DefinedName("числа", attr_text="Содержание!$A$2:$A$6"))
    wb.save(os.path.join(work, "formulas.xlsx"))

lo_source()
content_source()
formulas_source()
