#!/usr/bin/python3
"""Builds the Excel 5.0/95 (BIFF5) fixtures of tests/data/xls/.

No program on Debian writes that format any more (LibreOffice only reads
it), so this script writes the records itself: a compound file holding one
"Book" stream of BIFF5 records as Excel 95 laid them out, texts as 8-bit
bytes in the code page the CODEPAGE record names. python3-xlrd and
LibreOffice read every file it makes (the tests check that).

Usage: make_biff5_fixtures.py OUTDIR
"""
import os
import struct
import sys

CODEPAGE = 1251


def rec(rtype, data=b""):
    return struct.pack("<HH", rtype, len(data)) + data


# Python's names of the code pages beyond its "cpN" ones.
CODECS = {10029: "mac-latin2"}


def b8(text):
    return text.encode(CODECS.get(CODEPAGE, "cp%d" % CODEPAGE))


def bof(dt):
    # BIFF5 BOF: version 0x0500, substream type, build 0x096C, year 1993.
    return rec(0x0809, struct.pack("<HHHH", 0x0500, dt, 0x096C, 0x07C9))


def font(name, height=200, bold=False):
    return rec(0x0031, struct.pack("<HHHHHBBBB", height, 0, 0x7FFF, 700 if bold else 400, 0, 0, 0, 0xCC, 0)
               + bytes([len(b8(name))]) + b8(name))


def xf(ifnt, ifmt, style):
    # 16 bytes: font, format, type (bit 2 style XF; a cell XF's parent is
    # style 0), alignment, used attributes, colours and borders.
    kind = 0xFFF5 if style else 0x0001
    used = 0xF4 if style else 0x00
    return rec(0x00E0, struct.pack("<HHHBBII", ifnt, ifmt, kind, 0x20, used, 0x20C0, 0))


def fmt(ifmt, code):
    return rec(0x041E, struct.pack("<HB", ifmt, len(b8(code))) + b8(code))


XF_CELL = 15      # General
XF_TEXT = 16      # "@"
XF_DATE = 17      # a date


def formatting():
    out = b""
    for i in range(4):
        out += font("Arial")
    out += font("Arial Cyr", bold=True)
    out += fmt(0xA4, "0.000")
    for i in range(15):
        out += xf(0, 0, True)
    out += xf(0, 0, False)
    out += xf(0, 49, False)
    out += xf(4, 14, False)
    out += rec(0x0293, struct.pack("<HBB", 0x8000, 0, 0xFF))
    return out


def label(row, col, text, xfi=XF_CELL):
    t = b8(text)
    return rec(0x0204, struct.pack("<HHHH", row, col, xfi, len(t)) + t)


def number(row, col, value, xfi=XF_CELL):
    return rec(0x0203, struct.pack("<HHHd", row, col, xfi, value))


def rk_of(value):
    if value == int(value) and -(1 << 29) <= value < (1 << 29):
        return (int(value) << 2) | 2
    scaled = value * 100
    if scaled == int(scaled) and -(1 << 29) <= scaled < (1 << 29):
        return (int(scaled) << 2) | 3
    bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    if bits & 0xFFFFFFFF == 0:
        return bits >> 32
    raise ValueError("no RK for %r" % value)


def rk(row, col, value, xfi=XF_CELL):
    return rec(0x027E, struct.pack("<HHHI", row, col, xfi, rk_of(value) & 0xFFFFFFFF))


def mulrk(row, col, values, xfi=XF_CELL):
    data = struct.pack("<HH", row, col)
    for v in values:
        data += struct.pack("<HI", xfi, rk_of(v) & 0xFFFFFFFF)
    return rec(0x00BD, data + struct.pack("<H", col + len(values) - 1))


def boolerr(row, col, value, is_error, xfi=XF_CELL):
    return rec(0x0205, struct.pack("<HHHBB", row, col, xfi, value, 1 if is_error else 0))


def blank(row, col, xfi=XF_CELL):
    return rec(0x0201, struct.pack("<HHH", row, col, xfi))


# Formula tokens (BIFF5): ptgInt, ptgAdd, ptgDiv, ptgStr (8-bit), ptgRef.
def t_int(n):
    return struct.pack("<BH", 0x1E, n)


T_ADD = b"\x03"
T_DIV = b"\x06"
T_CONCAT = b"\x08"


def t_str(text):
    return struct.pack("<BB", 0x17, len(b8(text))) + b8(text)


def t_bool(b):
    return struct.pack("<BB", 0x1D, 1 if b else 0)


def formula(row, col, result, rgce, rtype=0x0006, xfi=XF_CELL):
    """result: a float, or ("text"|"bool"|"error", value)."""
    if isinstance(result, tuple):
        kind, v = result
        code = {"text": 0, "bool": 1, "error": 2}[kind]
        res = struct.pack("<BBBBHH", code, 0, v if kind != "text" else 0, 0, 0, 0xFFFF)
    else:
        res = struct.pack("<d", result)
    return rec(rtype, struct.pack("<HHH", row, col, xfi) + res + struct.pack("<HIH", 0x0002, 0, len(rgce)) + rgce)


def string(text):
    t = b8(text)
    return rec(0x0207, struct.pack("<H", len(t)) + t)


def dimensions(rows, cols):
    return rec(0x0200, struct.pack("<HHHHH", 0, rows, 0, cols, 0))


def window2(selected):
    return rec(0x023E, struct.pack("<HHHI", 0x00B6 | (0x0600 if selected else 0), 0, 0, 0x40))


def sheet_stream(cells, rows, cols, selected=False):
    return (bof(0x0010) + rec(0x000D, struct.pack("<H", 1)) + rec(0x0055, struct.pack("<H", 8))
            + rec(0x007D, struct.pack("<HHHHHH", 0, 0, 30 * 256, XF_CELL, 0, 0)) + dimensions(rows, cols)
            + b"".join(cells) + window2(selected) + rec(0x000A))


def name_record(name, rgce, itab=0, builtin=None):
    # A sheet-local name gives its sheet twice: as its EXTERNSHEET entry
    # (one per sheet, in order) and as its sheet number, both from 1.
    flags = 0x20 if builtin is not None else 0
    raw = bytes([builtin]) if builtin is not None else b8(name)
    return rec(0x0018, struct.pack("<HBBHHHBBBB", flags, 0, len(raw), len(rgce), itab, itab, 0, 0, 0, 0) + raw + rgce)


def ref3d(sheet, row, col):
    # ptgRef3d: EXTERNSHEET index (negative, 1-based), 8 reserved bytes,
    # first and last sheet, row with relative flags, column.
    return struct.pack("<Bh8shhHB", 0x3A, -(sheet + 1), b"\0" * 8, sheet, sheet, row, col)


def area3d(sheet, r1, c1, r2, c2):
    return struct.pack("<Bh8shhHHBB", 0x3B, -(sheet + 1), b"\0" * 8, sheet, sheet, r1, r2, c1, c2)


def workbook_stream(sheets, names=()):
    """sheets: [(name, stream bytes)]; names: NAME records."""
    head = bof(0x0005) + rec(0x00E1) + rec(0x00C1, b"\0\0")
    head += rec(0x005C, (bytes([4]) + b"test").ljust(32, b" "))
    head += rec(0x0042, struct.pack("<H", CODEPAGE))
    head += rec(0x003D, struct.pack("<HHHHHHHHH", 0x0168, 0x001E, 0x3A5C, 0x23BE, 0x0038, 0, 0, 1, 0x0258))
    head += rec(0x0022, b"\0\0")
    head += formatting()
    bounds_at = []
    for name, _ in sheets:
        bounds_at.append(len(head) + 4)
        head += rec(0x0085, struct.pack("<IBBB", 0, 0, 0, len(b8(name))) + b8(name))
    if names:
        head += rec(0x0016, struct.pack("<H", len(sheets)))
        for name, _ in sheets:
            head += rec(0x0017, bytes([len(b8(name)), 3]) + b8(name))
        head += b"".join(names)
    head += rec(0x000A)
    out = bytearray(head)
    for i, (_, body) in enumerate(sheets):
        struct.pack_into("<I", out, bounds_at[i], len(out))
        out += body
    return bytes(out)


def compound_file(stream, stream_name="Book"):
    """A version 3 compound file: FAT in sector 0, directory in sector 1,
    the stream (padded to 4096 bytes, so outside the mini stream) after."""
    SECTOR = 512
    FREE, END, FATSECT = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD
    data = stream.ljust(max(4096, len(stream)), b"\0")
    size = len(data)
    if len(data) % SECTOR:
        data += b"\0" * (SECTOR - len(data) % SECTOR)
    nsect = len(data) // SECTOR
    if nsect + 2 > 128:
        raise ValueError("stream too long for one FAT sector")
    fat = [FATSECT, END] + [3 + i for i in range(nsect - 1)] + [END]
    fat += [FREE] * (128 - len(fat))

    def entry(name, etype, child, start, size):
        n = name.encode("utf-16-le") + b"\0\0"
        return (n.ljust(64, b"\0") + struct.pack("<HBB", len(n), etype, 1)
                + struct.pack("<III", FREE, FREE, child) + b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16
                + struct.pack("<III", start, size, 0))

    directory = entry("Root Entry", 5, 1, END, 0) + entry(stream_name, 2, FREE, 2, size)
    directory += (b"\0" * 64 + struct.pack("<HBB", 0, 0, 0) + struct.pack("<III", FREE, FREE, FREE)
                  + b"\0" * 36 + struct.pack("<III", 0, 0, 0)) * 2
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16
              + struct.pack("<HHHHH", 0x003E, 3, 0xFFFE, 9, 6) + b"\0" * 6
              + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, END, 0, END, 0)
              + struct.pack("<I", 0) + struct.pack("<I", FREE) * 108)
    return header + struct.pack("<128I", *fat) + directory + data


def values_book():
    """Every kind of cell, Cyrillic through CODEPAGE 1251, sheet and defined names."""
    data = [
        label(0, 0, "Автор"), label(0, 1, "Номер"), label(0, 2, "Год"), label(0, 3, "Доля"),
        label(1, 0, "Иванов И.И."), label(1, 1, "05", XF_TEXT), rk(1, 2, 1995), rk(1, 3, 0.5),
        label(2, 0, "Ёжик — «ёлка» №5"), number(2, 1, 1e20), rk(2, 2, -7), rk(2, 3, 12.34),
        mulrk(3, 1, [7, -3.25, 100000]), blank(3, 0),
        formula(4, 0, 42.0, t_int(40) + t_int(2) + T_ADD),
        formula(4, 1, ("text", 0), t_str("ит") + t_str("ог") + T_CONCAT), string("итог"),
        formula(4, 2, 7.0, t_int(7), rtype=0x0406),
        formula(4, 3, ("bool", 1), t_bool(True)),
        formula(4, 4, ("error", 0x07), t_int(1) + t_int(0) + T_DIV),
        boolerr(5, 0, 1, False), boolerr(5, 1, 0, False), boolerr(5, 2, 0x2A, True), boolerr(5, 3, 0x07, True),
        number(6, 0, 3.14159), rk(6, 1, 35000, XF_DATE), label(7, 6, "далеко"),
    ]
    second = [label(0, 0, "x"), number(1, 1, 2.25)]
    sheets = [("Данные", sheet_stream(data, 8, 7, selected=True)), ("Second", sheet_stream(second, 2, 2))]
    names = [
        name_record("first_block", area3d(0, 1, 0, 2, 2)),
        name_record("one_cell", ref3d(1, 1, 1)),
        name_record("calc", t_int(1) + t_int(2) + T_ADD),
        name_record("local_one", ref3d(1, 0, 0), itab=2),
        name_record(None, area3d(0, 0, 0, 7, 6), itab=1, builtin=0x06),
        name_record("Выпуск", area3d(0, 0, 0, 1, 3)),
    ]
    return compound_file(workbook_stream(sheets, names))


HEADER = ["Рубрика", "Автор", "Название", "Страница", "Ссылка", "Номер", "Год", "Ответственный"]


def issue_book():
    """An issue workbook as an editor of 1996 saved it in Excel 95."""
    rows = [
        ["Слово редактора", "Иванов И.И.", "Весна", 3, "", "04", 1996, "Петров"],
        ["Сад", "Сидорова А.", "Яблони «Антоновка»", 12, "", 4, 1996, "Петров"],
        ["Рефераты. Садоводу — на заметку", "", "Маленькие хитрости", "007", "", "04", 1996, "Петров"],
    ]
    cells = [label(0, c, h) for c, h in enumerate(HEADER)]
    for r, row in enumerate(rows, start=1):
        for c, v in enumerate(row):
            if v == "":
                continue
            cells.append(label(r, c, v) if isinstance(v, str) else rk(r, c, v))
    other = [label(0, 0, "Заметки"), label(1, 0, "не читается")]
    sheets = [("Содержание", sheet_stream(cells, len(rows) + 1, 8, selected=True)), ("Лист2", sheet_stream(other, 2, 1))]
    return compound_file(workbook_stream(sheets))


def western_book():
    """Texts of a Western workbook (CODEPAGE 1252), some outside Windows-1251."""
    cells = [label(0, 0, "Café Göthe"), label(0, 1, "naïve"), rk(1, 0, 1)]
    return compound_file(workbook_stream([("Blätt", sheet_stream(cells, 2, 2, selected=True))]))


def mac_book():
    """A Macintosh Central European workbook (CODEPAGE 10029)."""
    cells = [label(0, 0, "Łódź"), rk(1, 0, 2)]
    return compound_file(workbook_stream([("Ärkusz1", sheet_stream(cells, 2, 1, selected=True))]))


def main():
    global CODEPAGE
    out = sys.argv[1]
    for name, codepage, make in (("biff5_values.xls", 1251, values_book), ("biff5_issue.xls", 1251, issue_book),
                                 ("biff5_cp1252.xls", 1252, western_book), ("biff5_mac.xls", 10029, mac_book)):
        CODEPAGE = codepage
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
