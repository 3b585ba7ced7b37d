#!/usr/bin/python3
"""Writes the sample archive examples/archive/: the contents workbook
content.xls with its ten sheets prepared, twelve issue workbooks of 1992
and 1995 in issues/, with realistic contents and a few faulty rows, and the
pictures the archive pages show in face/: a cover and its thumbnail per issue,
the stand-ins for an issue without a cover or without contents, and one
picture per rubric group.

The workbooks are written as .xlsx with openpyxl (Debian: python3-openpyxl)
and converted to .xls with LibreOffice (soffice --headless); the pictures are
drawn with Pillow (python3-pil) in the DejaVu fonts (fonts-dejavu-core). The
output is committed; run this only to change the sample. Deterministic: the
same script gives the same cell values and pictures.

    /usr/bin/python3 examples/make_archive.py [--faces-only | --check-only] [OUT_DIR]
    /usr/bin/python3 examples/make_archive.py --contents-xlsx FILE

The sample's check/ folder is an application folder in check mode (it holds
"!simple_mode.txt") with check_1995.xls: a workbook of the contents layout
holding two issues being prepared, 1995_07 and 1995_08, with the sheets check
mode reads ("Содержание", "Группы рубрик", "Сборные рубрики") and a few link
marks gone wrong, for the editors' check. Checking there leaves the archive's
own bookmarks/ alone.

--faces-only redraws face/ alone and leaves the workbooks as they are.
--check-only writes check/ alone.
--contents-xlsx writes the prepared contents workbook alone, as .xlsx (the
tests' tests/data/xlsx/archive_content.xlsx: a folder keeping content.xlsx).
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


def check_book_sheets():
    """The workbook of check/: two issues of 1995 as an editor has them before
    collecting, the reference sheets check mode reads, and link marks gone
    wrong: a continuation without its main article, a main article in a
    composite rubric."""
    rng = random.Random(1995)
    rows = []
    for number in (7, 8):
        issue = issue_rows(rng, 1995, number)
        rows += issue
    rows[9][4] = "д2"                                              # no "а2" in the issue
    rows[30][0], rows[30][4] = "Маленькие хитрости", "а3"         # a main article without continuation
    book = dict(contents_book_sheets())
    return [("Содержание", [HEADER] + rows),
            ("Сборные рубрики", book["Сборные рубрики"]),
            ("Группы рубрик", book["Группы рубрик"])]


def write_check_folder(out):
    """check/: "!simple_mode.txt" and check_1995.xls."""
    folder = os.path.join(out, "check")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "!simple_mode.txt"), "wb") as f:
        f.write("Папка в режиме проверки: кнопка \"Открыть файл\" проверяет одну книгу.\r\n".encode("cp1251"))
    tmp = tempfile.mkdtemp()
    try:
        write_book(os.path.join(tmp, "check_1995.xlsx"), check_book_sheets())
        subprocess.run(["soffice", "--headless", "--norestore", "--convert-to", "xls", "--outdir", folder,
                        os.path.join(tmp, "check_1995.xlsx")], check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(tmp)


# Cover colours, one per issue number, as the magazine's printers changed them.
COVER_COLOURS = ["#8e2c2c", "#2c5d8e", "#3d7a3d", "#8e6a2c", "#5d2c8e", "#2c7f7f",
                 "#a04b1e", "#38506b", "#6b3850", "#4f6b38", "#6b5a38", "#2c3e8e"]
FONT_DIR = "/usr/share/fonts/truetype/dejavu/"


def file_key(year, number):
    """The name of an issue's files: the double issue 5-6 of 1992 is "1992_05_06"."""
    return "1992_05_06" if (year, number) == (1992, 5) else "%d_%02d" % (year, number)


def draw_cover(year, number, size):
    """One issue's cover: the magazine's name, a picture of plain shapes, the
    issue's number and year."""
    from PIL import Image, ImageDraw, ImageFont
    w, h = size
    colour = COVER_COLOURS[(number - 1) % 12]
    img = Image.new("RGB", (w, h), "#f4efe2")
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, int(h * 0.2)], fill=colour)
    title = ImageFont.truetype(FONT_DIR + "DejaVuSerif-Bold.ttf", max(7, int(w * 0.12)))
    d.text((w / 2, h * 0.1), "ТЕВРАЛИН", font=title, fill="#ffffff", anchor="mm")
    rng = random.Random(year * 100 + number)
    for _ in range(5):
        x, y = rng.uniform(0.1, 0.9) * w, rng.uniform(0.3, 0.75) * h
        r = rng.uniform(0.06, 0.2) * w
        shade = rng.choice([colour, "#d9b44a", "#7f8c8d", "#c0392b", "#2c3e50"])
        if rng.random() < 0.5:
            d.ellipse([x - r, y - r, x + r, y + r], fill=shade)
        else:
            d.rectangle([x - r, y - r * 0.7, x + r, y + r * 0.7], fill=shade)
    label = "№ 5-6" if (year, number) == (1992, 5) else "№ %d" % number
    small = ImageFont.truetype(FONT_DIR + "DejaVuSans-Bold.ttf", max(8, int(w * 0.1)))
    d.text((w / 2, h * 0.88), "%s  %d" % (label, year), font=small, fill=colour, anchor="mm")
    d.rectangle([0, 0, w - 1, h - 1], outline="#555555")
    return img


def draw_placeholder(size, text, outline):
    """A grey stand-in with a short text: no cover, or no issue."""
    from PIL import Image, ImageDraw, ImageFont
    w, h = size
    img = Image.new("RGB", (w, h), "#eeeeee")
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, w - 1, h - 1], outline=outline)
    font = ImageFont.truetype(FONT_DIR + "DejaVuSans.ttf", max(8, int(w * 0.11)))
    d.multiline_text((w / 2, h / 2), text, font=font, fill="#888888", anchor="mm", align="center")
    return img


def draw_group(name, index):
    """The picture of a rubric group on the rubricator: its first letter on a disc."""
    from PIL import Image, ImageDraw, ImageFont
    img = Image.new("RGB", (96, 96), "#fffdf6")
    d = ImageDraw.Draw(img)
    d.ellipse([8, 8, 88, 88], fill=COVER_COLOURS[(index * 5) % 12])
    font = ImageFont.truetype(FONT_DIR + "DejaVuSerif-Bold.ttf", 44)
    d.text((48, 50), name[0], font=font, fill="#ffffff", anchor="mm")
    return img


def write_faces(out):
    """face/: file key + ".jpg" and + "_mini.jpg" per issue, "unknown.jpg",
    "unknown_mini.jpg", "absent_mini.gif" and "group_<n>.png" per rubric group."""
    from PIL import Image
    face = os.path.join(out, "face")
    os.makedirs(face, exist_ok=True)
    for year, number in ISSUES:
        key = file_key(year, number)
        draw_cover(year, number, (240, 330)).save(os.path.join(face, key + ".jpg"), quality=85)
        draw_cover(year, number, (80, 110)).save(os.path.join(face, key + "_mini.jpg"), quality=85)
    draw_placeholder((240, 330), "Обложки\nнет", "#aaaaaa").save(os.path.join(face, "unknown.jpg"), quality=85)
    draw_placeholder((80, 110), "Обложки\nнет", "#aaaaaa").save(os.path.join(face, "unknown_mini.jpg"), quality=85)
    draw_placeholder((80, 110), "Номера\nнет", "#dddddd").convert("P", palette=Image.ADAPTIVE).save(os.path.join(face, "absent_mini.gif"))
    groups = dict(contents_book_sheets())["Группы рубрик"][0]
    for i, name in enumerate(groups, start=1):
        draw_group(name, i).save(os.path.join(face, "group_%d.png" % i), optimize=True)


def main():
    args = sys.argv[1:]
    if args[:1] == ["--contents-xlsx"] and len(args) == 2:
        write_book(args[1], contents_book_sheets())
        print("contents workbook written to", args[1])
        return
    faces_only = "--faces-only" in args
    check_only = "--check-only" in args
    args = [a for a in args if a not in ("--faces-only", "--check-only")]
    out = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "archive")
    if check_only:
        write_check_folder(out)
        print("check folder written to", os.path.join(out, "check"))
        return
    write_faces(out)
    if faces_only:
        print("pictures written to", os.path.join(out, "face"))
        return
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
    write_check_folder(out)
    print("sample archive written to", out)


if __name__ == "__main__":
    main()
