#!/usr/bin/python3
"""Makes the issue workbooks of the collection's tests in tests/data/xlsx/.

  issue_outside_cp1251.xlsx  written by python3-openpyxl: an issue workbook
                             whose sheet "Содержание" holds texts with
                             characters Windows-1251 lacks (é, ö, ½, ✓, ë).

Run it with Debian's /usr/bin/python3; commit the file it makes.
"""
import os

import openpyxl

HERE = os.path.dirname(os.path.abspath(__file__))

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Содержание"
ws.append(["Рубрика", "Автор", "Название", "Стр.", "Связь", "Номер", "Год", "Ответственный"])
ws.append(["Наука", "Иванов И.И.", "Café Göthe — ½ ✓", "5", None, "05", "1995", "Петрова"])
ws.append(["Наука", "Noël ✓", "Статья", 6, None, "05", 1995, "Zoë"])
ws.append(["Сад", "Сидоров", "Яблони", 7, None, "05", 1995, "Петрова"])
wb.save(os.path.join(HERE, "xlsx", "issue_outside_cp1251.xlsx"))
