#!/usr/bin/python3
"""Writes the sample archive examples/archive/: the contents workbook
content.xls with its ten sheets prepared, and twelve issue workbooks of 1992
and 1995 in issues/, with realistic contents and a few faulty rows.

The workbooks are written as .xlsx with openpyxl (Debian: python3-openpyxl)
and converted to .xls with LibreOffice (soffice --headless). The output is
committed; run this only to change the sample. Deterministic: the same script
gives the same cell values.

    /usr/bin/python3 examples/make_archive.py [OUT_DIR]
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

import openpyxl

HEADER = ["Рубрика", "Автор", "Название", "Страница", "Связь", "Номер", "Год", "Ответственный"]

# Rubric paths, with how often they occur.
RUBRICS = [
    ("Наука | Физика", 3), ("Наука | Биология", 3), ("Наука | Астрономия", 2),
    ("Техника | Автомобили", 2), ("Техника | Изобретения", 2),
    ("Литература | Фантастика", 2), ("Литература | Поэзия", 1),
    ("Рефераты | Садоводу — на заметку", 2), ("Рефераты | Новости медицины", 2),
    ("Клуб любителей | Шахматы", 1), ("Клуб любителей | Кроссворд", 1),
    ("Здоровье", 2), ("Время и люди", 2), ("Письма читателей", 1),
]

SURNAMES = ["ПЕТРОВ", "СИДОРОВА", "КУЗНЕЦОВ", "СМИРНОВ", "ВОЛКОВА", "ЛЕБЕДЕВ", "КОЗЛОВ", "НОВИКОВА",
            "МОРОЗОВ", "СОКОЛОВ", "ПАВЛОВА", "СЕМЁНОВ", "ГОЛУБЕВ", "ВИНОГРАДОВ", "БОГДАНОВА", "ЖУКОВ",
            "ЕГОРОВ", "ОРЛОВА", "АНДРЕЕВ", "ЯКОВЛЕВ"]
INITIALS = "АБВГДЕИКЛМНОПРСТ"

TITLES = {
    "Физика": ["Свет далёких звёзд", "Парадоксы времени", "Как устроен лазер", "Тайны сверхпроводимости",
               "Холодный синтез: за и против", "Шаровая молния"],
    "Биология": ["Память растений", "Зачем птицы поют", "Живые часы", "Муравейник как город",
                 "Секреты долголетия", "Генетика и мы"],
    "Астрономия": ["Кольца Сатурна", "Чёрные дыры", "Кометы возвращаются", "Жизнь на Марсе?"],
    "Автомобили": ["Первый отечественный", "Зимой за рулём", "Двигатель будущего", "Гараж своими руками"],
    "Изобретения": ["Вечный двигатель снова", "Патент за неделю", "Домашняя мастерская", "Изобретатель из Тулы"],
    "Фантастика": ["Последний рейс", "Город на краю", "Зеркало времени", "Гость из будущего"],
    "Поэзия": ["Стихи о весне", "Осенние строки", "Из новой книги"],
    "Садоводу — на заметку": ["Обрезка яблонь", "Томаты на балконе", "Защита от заморозков", "Компост"],
    "Новости медицины": ["Витамины зимой", "Новое о гриппе", "Сон и здоровье", "Осторожно: солнце"],
    "Шахматы": ["Этюд номера", "Задача с решением", "Партия месяца"],
    "Кроссворд": ["Кроссворд", "Сканворд"],
    "Здоровье": ["Утренняя гимнастика", "Чай или кофе", "Как беречь глаза", "Голодание: мифы"],
    "Время и люди": ["Мастер из Палеха", "Учитель", "Сорок лет в тайге", "Хранитель маяка"],
    "Письма читателей": ["Нам пишут", "Отвечаем на письма"],
}

RESPONSIBLE = {1992: "Н. В. Орлова", 1995: "Т. С. Белова"}

# Twelve issues: 1992 with the double issue 5-6 stored as "05", and 1995.
ISSUES = [(1992, n) for n in (1, 2, 3, 4, 5, 7)] + [(1995, n) for n in (1, 2, 3, 4, 5, 6)]


def author(rng):
    def one():
        return "%s. %s. %s" % (rng.choice(INITIALS), rng.choice(INITIALS), rng.choice(SURNAMES))
    k = rng.random()
    if k < 0.12:
        return ""
    if k < 0.75:
        return one()
    if k < 0.9:
        return one() + " и " + one()
    return one() + ", " + one() + " и " + one()


def issue_rows(rng, year, number):
    """The article rows of one issue, in page order, with link marks and faults."""
    pool = [r for r, w in RUBRICS for _ in range(w)]
    rows = []
    page = 1
    count = rng.randint(16, 22)
    resp = RESPONSIBLE[year]
    num = "%02d" % number
    rows.append(["Обложка", "", "Обложка номера", "1", "", num, str(year), resp])
    page = 3
    for i in range(count):
        rubric = rng.choice(pool)
        leaf = rubric.split(" | ")[-1]
        title = rng.choice(TITLES[leaf])
        rows.append([rubric, author(rng), title, str(page), "", num, str(year), resp])
        page += rng.randint(2, 8)
    # A main article with two continuations further on ("а1" / "д1").
    main = rng.randrange(1, 6)
    rows[main][4] = "а1"
    rows[main + 4][4] = "д1"
    rows[main + 4][2] = "Продолжение: " + rows[main][2]
    rows[main + 7][4] = "д1"
    rows[main + 7][2] = "Окончание: " + rows[main][2]
    rows.append(["Маленькие хитрости", "", "Маленькие хитрости", str(min(page, 190)), "", num, str(year), resp])
    rows.append(["Вкладки", "", "Вкладка: репродукции", str(min(page + 2, 196)), "", num, str(year), resp])
    return rows


def add_faults(year, number, rows):
    """A few rows as editors really type them: spacing, misspelled rubrics,
    bad pages, a row without a page, a blank row, unpadded numbers."""
    key = (year, number)
    if key == (1992, 2):
        rows[3][1] = rows[3][1].replace(" и ", " ,") if " и " in rows[3][1] else "А. Б. ПЕТРОВ ,В. Г. КОЗЛОВ"
        rows[5][2] = rows[5][2] + "..."
        rows[6][0] = "Рефераты. Садоводу — на заметку"
    if key == (1992, 3):
        rows[4][3] = "12а"   # a page with a letter
        rows[8][3] = "0"     # a page out of range
    if key == (1992, 5):
        rows[2][0] = "Наука|Физика"
        rows.insert(7, ["", "", "", "", "", "", "", ""])  # a blank row
    if key == (1995, 1):
        for r in rows:
            r[5] = "1"       # one-digit issue number: becomes "01"
        rows[3][3] = "007"   # written as "7"
    if key == (1995, 3):
        rows[6][3] = ""      # no page: reported and left out
        rows[9] = ["", "", "", str(int(rows[8][3]) + 1), "", rows[9][5], rows[9][6], rows[9][7]]  # nothing but a page
    if key == (1995, 4):
        rows[5][0] = "Вкладка"
        rows[10][3] = "250"
    if key == (1995, 6):
        rows[2][6] = "1895"  # a year typed wrongly (replaced when interpolating)
    return rows


def write_book(path, sheets):
    wb = openpyxl.Workbook()
    wb.remove(wb.active)
    for name, rows in sheets:
        ws = wb.create_sheet(name)
        for row in rows:
            ws.append([v if v != "" else None for v in row])
    wb.save(path)


def contents_book_sheets():
    return [
        ("Содержание", [HEADER]),
        ("Авторы", []),
        ("Рубрики", []),
        ("Авторы (свод)", []),
        ("Рубрики (свод)", []),
        ("Триплеты", []),
        ("Типы рубрик", [["Обложка", "таблица"], ["Вкладки", "таблица"], ["Кроссворд", "таблица"],
                         ["Письма читателей", "список"]]),
        ("Синонимы", [["Садоводу на заметку", "Садоводу — на заметку"], ["Автомобиль", "Автомобили"],
                      ["Шахматная страничка", "Шахматы"]]),
        ("Сборные рубрики", [["Маленькие хитрости"], ["Рефераты"], ["Клуб любителей"], ["Письма читателей"]]),
        ("Группы рубрик", [
            ["Наука и техника", "Литература", "Дом и сад", "Досуг"],
            ["Наука", "Литература", "Садоводу — на заметку", "Клуб любителей"],
            ["Физика", "Фантастика", "Маленькие хитрости", "Шахматы"],
            ["Биология", "Поэзия", "Здоровье", "Кроссворд"],
            ["Астрономия", None, "Рефераты", None],
            ["Техника", None, "Новости медицины", None],
            ["Автомобили", None, None, None],
            ["Изобретения", None, None, None],
        ]),
    ]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "archive")
    rng = random.Random(1992)
    tmp = tempfile.mkdtemp()
    try:
        write_book(os.path.join(tmp, "content.xlsx"), contents_book_sheets())
        issues = []
        for year, number in ISSUES:
            rows = add_faults(year, number, issue_rows(rng, year, number))
            name = "%d_%02d" % (year, number)
            write_book(os.path.join(tmp, name + ".xlsx"), [("Содержание", [HEADER] + rows)])
            issues.append(name)
        os.makedirs(os.path.join(out, "issues"), exist_ok=True)
        convert = ["soffice", "--headless", "--norestore", "--convert-to", "xls"]
        subprocess.run(convert + ["--outdir", out, os.path.join(tmp, "content.xlsx")], check=True,
                       stdout=subprocess.DEVNULL)
        subprocess.run(convert + ["--outdir", os.path.join(out, "issues")] +
                       [os.path.join(tmp, n + ".xlsx") for n in issues], check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(tmp)
    print("sample archive written to", out)


if __name__ == "__main__":
    main()
