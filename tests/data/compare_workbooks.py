#!/usr/bin/python3
"""Compares two workbooks as another reader sees them: python3-openpyxl for
.xlsx, python3-xlrd for .xls. Every sheet of the first must be in the second
with the same cells (value and type; for .xlsx also the formulas), and every
defined name of the first with the same formula. The second may hold more
sheets and names. Prints each difference; exit status 1 when there is one,
2 when the second cannot be read.

  compare_workbooks.py ORIGINAL COPY [ORIGINAL COPY...]
"""
import os
import sys


def xlsx_view(path):
    import openpyxl

    out = {}
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path, data_only=False)
    for ws in values.worksheets:
        cells = {}
        fws = formulas[ws.title]
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                f = fws[c.coordinate].value
                value = c.value
                # A number is a double whichever way the file spells it
                # ("110" or "110.0"; openpyxl makes an int of the one, a
                # float of the other).
                if c.data_type == "n" and isinstance(value, int) and not isinstance(value, bool):
                    value = float(value)
                cells[c.coordinate] = (c.data_type, repr(value), f if isinstance(f, str) and f.startswith("=") else None)
        out["sheet " + ws.title] = cells
    dn = values.defined_names
    items = dn.items() if hasattr(dn, "items") else [(d.name, d) for d in dn.definedName]
    # The meaning of a reference, not its quoting: 'Sheet'!A1 is Sheet!A1.
    out["names"] = {name: (d.attr_text or "").replace("'", "") for name, d in items}
    return out


def xls_view(path):
    import xlrd

    out = {}
    quiet = open(os.devnull, "w")  # xlrd dumps names it cannot evaluate
    try:  # merged cells come with the formatting
        book = xlrd.open_workbook(path, formatting_info=True, logfile=quiet)
    except Exception:
        book = xlrd.open_workbook(path, logfile=quiet)
    for s in book.sheets():
        extras = {("merged",) + tuple(m): True for m in s.merged_cells}
        extras.update({("link", h.frowx, h.fcolx): (h.type, h.url_or_path, h.textmark) for h in s.hyperlink_list})
        extras.update({("note",) + at: n.text for at, n in s.cell_note_map.items()})
        if extras:
            out["extras " + s.name] = extras
        cells = {}
        for r in range(s.nrows):
            for c in range(s.ncols):
                cell = s.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY or cell.ctype == xlrd.XL_CELL_BLANK:
                    continue
                cells[xlrd.cellname(r, c)] = (cell.ctype, repr(cell.value))
        out["sheet " + s.name] = cells
    out["names"] = {(n.name, n.scope): name_target(n) for n in book.name_obj_list}
    # Chart and macro sheets count, though xlrd lists worksheets only.
    out["sheet count"] = {"all": getattr(book, "_all_sheets_count", None)}
    return out


def name_target(n):
    try:
        sheet, rlo, rhi, clo, chi = n.area2d(clipped=False)
        return (sheet.name, rlo, rhi, clo, chi)
    except Exception:
        return n.result.text if n.result is not None else None


def view(path):
    with open(path, "rb") as f:
        head = f.read(4)
    return xlsx_view(path) if head == b"PK\x03\x04" else xls_view(path)


def main():
    status = 0
    args = sys.argv[1:]
    for i in range(0, len(args) - 1, 2):
        status = max(status, compare(args[i], args[i + 1]))
    return status


def compare(original_path, copy_path):
    original = view(original_path)
    try:
        copy = view(copy_path)
    except Exception as e:  # the copy does not read back
        print(copy_path, "unreadable:", repr(e))
        return 2
    bad = 0
    for part, items in original.items():
        if part not in copy:
            print(copy_path, "missing:", part)
            bad += 1
            continue
        for key, value in items.items():
            other = copy[part].get(key)
            if part == "sheet count" and value is not None and other is not None and other >= value:
                continue  # the copy may hold more sheets
            if other != value:
                print(copy_path, part, key, "was", value, "now", other)
                bad += 1
        if part.startswith("sheet "):
            for key in copy[part]:
                if key not in items:
                    print(copy_path, part, key, "new", copy[part][key])
                    bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
