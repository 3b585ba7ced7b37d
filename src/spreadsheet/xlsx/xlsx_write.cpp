// Writing a Book as an .xlsx package. A book that came from a package gets
// that package back with only the cell data of its sheets, the shared
// strings and the defined names rewritten (every other part copied as it
// was); a cell the program left as it was read keeps its formula. A new book
// gets a minimal valid package. The shared strings are written in
// shared_strings.cpp, the workbook part's names in workbook_part.cpp.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "common/cp1251.h"
#include "spreadsheet/xlsx/limits.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/workbook_part.h"
#include "spreadsheet/xlsx/xlsx.h"
#include "spreadsheet/xlsx/zip_package.h"

namespace ogl::sheet::xlsx {

namespace {

// The shortest text that reads back as the number; whole numbers without an
// exponent ("100000", not "1e+05"), as the spreadsheet applications write them.
std::string number_text(double d) {
    // The buffer has room for any text either form of to_chars gives here: at most 16 digits and a
    // sign for a whole number below 1e15, and about 24 characters for the shortest form.
    char buf[64];
    // Whole numbers below 1e15 take the fixed form, so 100000.0 gives "100000". Fractions and
    // larger values take the shortest round-trip form, so 2.5 gives "2.5" and 1e20 gives "1e+20".
    const bool whole = d == std::trunc(d) && std::fabs(d) < 1e15;
    const auto res = whole ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                           : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

// The sheet's rows as finished XML text, and the used range for <dimension>. The range stays "A1"
// when no cell is written.
struct Rows {
    std::string xml;
    std::string dimension = "A1";
};

// The formulas of a sheet that go back into the file (formulas.h), in the
// order of their cells.
std::vector<FormulaGoingBack<FormulaXml, NoGroupData>> formulas_to_write(const Sheet& sheet, const SheetState* state) {
    // A sheet with no state (one the file did not have) has no kept formulas.
    if (!state) return {};
    // A number result beyond the numbers the applications hold ("INF", "NaN",
    // which the cell shows as the #NUM! error) is written as that error.
    auto writable = [](const CellAt&, const SheetFormulas::Formula& f) {
        // The result is numeric when the file gave no type or "n". If that formula's read value is
        // text, the formula is not written back, and its cell is written from its own value.
        const bool number_result = f.file.result_type.empty() || f.file.result_type == "n";
        return !(number_result && f.origin.value.is_text());
    };
    // The second filter keeps every group.
    return formulas_going_back(sheet, state->formulas, writable, [](std::size_t, const auto&) { return true; });
}

// The <row> elements of a sheet (with the element prefix p of its part).
Rows sheet_rows(const Sheet& sheet, const SheetState* state, StringTable& strings, bool styles, const std::string& p) {
    Rows out;
    const auto formulas = formulas_to_write(sheet, state);
    // The loop runs to the last stored row, the last row with a kept formula, or the last row with
    // kept attributes, whichever is greatest. A row that only has attributes, such as a height, is
    // still reached.
    int last_row = std::max(sheet.stored_rows(), formulas.empty() ? 0 : formulas.back().first.first);
    if (state && !state->row_attributes.empty()) last_row = std::max(last_row, state->row_attributes.rbegin()->first);
    // Rows and columns start at 1, so 0 means that no cell has been written yet.
    int min_r = 0, max_r = 0, min_c = 0, max_c = 0;
    std::string cells;
    std::string row_number;
    // One cell; kept is its formula from the file when it goes back with it.
    auto write_cell = [&](int r, int c, const Cell& cell, const FormulaXml* kept) {
        // A cell with no kept formula and no value is written only when it has a style and styles
        // are written.
        if (!kept && !cell.holds_value() && (cell.style == 0 || !styles)) return;
        // Rows come in ascending order, so the first cell written fixes min_r. Columns can start
        // further left in a later row, so min_c takes the minimum. For example, cells B2 and A3
        // give A2:B3.
        if (min_r == 0) min_r = r;
        max_r = r;
        min_c = min_c == 0 ? c : std::min(min_c, c);
        max_c = std::max(max_c, c);
        cells += '<';
        cells += p;
        cells += "c r=\"";
        cells += wb::column_letters(c);
        // row_number is set once per row, before any write_cell call for that row.
        cells += row_number;
        cells += '"';
        // Style indexes are written only when styles is true. The minimal stylesheet of a new
        // package has a single xf, so any index other than 0 would point past it.
        if (styles && cell.style != 0) {
            cells += " s=\"";
            cells += std::to_string(cell.style);
            cells += '"';
        }
        // The type and the text of <v>.
        std::string_view type;
        std::string v;
        // Text results become "str" and use the cell's current text. Other kept types are copied
        // from the file, except "n", which is the default and is left out. The <v> text is the
        // cached text from the file.
        if (kept) {
            // The result as the file had it, but for a text result held as a
            // shared string or inline: a formula's text result is written as
            // spreadsheet applications write it, inline in <v>.
            if (kept->result_type == "s" || kept->result_type == "inlineStr") {
                type = "str";
                append_escaped(v, encode_escapes(cell.utf8_text()), false);
            } else {
                if (kept->result_type != "n") type = kept->result_type;
                append_escaped(v, kept->cached, false);
            }
        } else if (cell.kind == Cell::Kind::Boolean) {
            type = "b";
            // A boolean is held as a number; any nonzero value is written as "1".
            v = cell.value.number_value() != 0 ? "1" : "0";
        } else if (cell.kind == Cell::Kind::Error || cell.kind == Cell::Kind::IsoDate) {
            type = cell.kind == Cell::Kind::Error ? "e" : "d";
            append_escaped(v, encode_escapes(cell.utf8_text()), false);
        } else if (cell.value.is_text() || cell.kind == Cell::Kind::Text) {
            // Text goes into the shared string table, and <v> holds its index there.
            type = "s";
            v = std::to_string(strings.index_of(cell));
        } else if (cell.value.is_number()) {
            const double d = cell.value.number_value();
            // A non-finite number has no form in <v>. Infinity or NaN from 1/0 is therefore
            // written as t="e" with "#NUM!".
            if (std::isfinite(d)) {
                v = number_text(d);
            } else {
                type = "e";
                v = "#NUM!";
            }
        }
        if (!type.empty()) {
            cells += " t=\"";
            cells += type;
            cells += '"';
        }
        // The kept attributes (all but r, s and t) were serialized at reading, each with a leading
        // space. They go after t.
        if (kept) cells += kept->cell_attributes;
        // An empty styled cell with no formula is self-closing, for example <c r="B2" s="3"/>.
        if (!kept && !cell.holds_value()) {
            cells += "/>";
            return;
        }
        cells += '>';
        // The formula element comes before <v>, as the schema orders them. A formula cell with no
        // value gets no <v> at all.
        if (kept) cells += kept->element;
        if (cell.holds_value()) {
            cells += '<';
            cells += p;
            cells += "v>";
            cells += v;
            cells += "</";
            cells += p;
            cells += "v>";
        }
        cells += "</";
        cells += p;
        cells += "c>";
    };
    // This empty cell stands for formula cells that lie past the stored cells of their row.
    const Cell no_cell;
    // f walks the formulas in cell order alongside the row and column loops. formula_at moves it
    // on only when the address matches. This depends on the formulas being sorted by row, then by
    // column.
    auto f = formulas.begin();
    for (int r = 1; r <= last_row; ++r) {
        cells.clear();
        row_number = std::to_string(r);
        auto formula_at = [&](int c) -> const FormulaXml* {
            if (f == formulas.end() || f->first != CellAt{r, c}) return nullptr;
            return &(f++)->second->file;
        };
        // Only the stored cells of a row are visited. A row past stored_rows has none.
        const int stored = r <= sheet.stored_rows() ? static_cast<int>(sheet.stored_row(r).size()) : 0;
        for (int c = 1; c <= stored; ++c)
            write_cell(r, c, sheet.stored_row(r)[static_cast<std::size_t>(c - 1)], formula_at(c));
        // Formulas of cells past the stored ones (never calculated, so empty).
        for (; f != formulas.end() && f->first.first == r; ++f)
            write_cell(r, f->first.second, no_cell, &f->second->file);
        // Kept row attributes are looked up even for a row without cells. Such a row is still
        // written, as <row r="5" ht="20"/>, so that its attributes survive.
        const std::string* attrs = nullptr;
        if (state) {
            auto it = state->row_attributes.find(r);
            if (it != state->row_attributes.end()) attrs = &it->second;
        }
        if (cells.empty() && !attrs) continue;
        out.xml += "<" + p + "row r=\"" + row_number + "\"";
        if (attrs) out.xml += *attrs;
        if (cells.empty()) {
            out.xml += "/>";
        } else {
            out.xml += '>';
            out.xml += cells;
            out.xml += "</";
            out.xml += p;
            out.xml += "row>";
        }
    }
    // One written cell gives a single address such as "B2". More than one gives the bounding range
    // of all written cells.
    if (min_r != 0) {
        out.dimension = wb::cell_address(min_r, min_c);
        if (min_r != max_r || min_c != max_c) out.dimension += ":" + wb::cell_address(max_r, max_c);
    }
    return out;
}

// A sheet part from the file with its rows replaced.
std::string rewrite_sheet(const std::string& original, const std::string& part, const Sheet& sheet,
                          const SheetState& state, StringTable& strings) {
    // The part is parsed again so that everything outside sheetData survives serialization.
    pugi::xml_document doc;
    parse_xml(doc, original, part);
    const pugi::xml_node root = doc.document_element();
    pugi::xml_node data = child(root, "sheetData");
    if (!data) throw SheetError("в части " + part + " нет данных листа (sheetData)");
    // New elements use sheetData's own prefix, for example "x:", so that they stay in the same
    // namespace as the elements around them.
    const Rows rows = sheet_rows(sheet, &state, strings, true, prefix_of(data));
    while (data.first_child()) data.remove_child(data.first_child());
    // The rows are already text, and they are not parsed into the tree. A comment marks their
    // place, and the serialized text of the comment is replaced by the rows afterwards.
    data.append_child(pugi::node_comment).set_value(kRowsMarker);
    // The used range is updated only when the part has a <dimension>; none is added.
    if (pugi::xml_node dim = child(root, "dimension")) {
        pugi::xml_attribute ref = dim.attribute("ref");
        if (!ref) ref = dim.append_attribute("ref");
        ref.set_value(rows.dimension.c_str());
    }
    std::string xml = serialize(doc);
    const std::string marker = std::string("<!--") + kRowsMarker + "-->";
    const auto at = xml.find(marker);
    // The marker must come out of the serializer exactly as "<!--" + kRowsMarker + "-->".
    // Otherwise the rows have no place to go, and the save fails.
    if (at == std::string::npos) throw SheetError("не могу записать часть " + part);
    xml.replace(at, marker.size(), rows.xml);
    return xml;
}

// A new sheet part uses the main namespace as its default (no prefix) and declares "r" for
// relationships.
std::string new_sheet_xml(const Sheet& sheet, StringTable& strings, bool styles) {
    const Rows rows = sheet_rows(sheet, nullptr, strings, styles, "");
    std::string out = kXmlDecl;
    out += "<worksheet xmlns=\"";
    out += kMainNs;
    out += "\" xmlns:r=\"";
    out += kRelNs;
    out += "\"><dimension ref=\"" + rows.dimension + "\"/><sheetData>" + rows.xml + "</sheetData></worksheet>";
    return out;
}

// This is a minimal stylesheet: one font, the two fills "none" and "gray125", one border and one
// cell xf. Only style index 0 is defined.
std::string styles_xml() {
    std::string out = kXmlDecl;
    out += "<styleSheet xmlns=\"";
    out += kMainNs;
    out +=
        "\"><fonts count=\"1\"><font><sz val=\"10\"/><name val=\"Arial\"/><family val=\"2\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
        "patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>";
    return out;
}

// Part names are fixed. Sheet i gets rId i, styles gets rId n+1 and shared strings rId n+2. With
// two sheets that is rId1, rId2, then rId3 for styles and rId4 for shared strings.
std::string save_new(const Book& book) {
    StringTable strings;
    ZipOut zout;
    const std::size_t n = book.sheets().size();
    std::string types = kXmlDecl;
    types += "<Types xmlns=\"";
    types += kContentTypesNs;
    types +=
        "\"><Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
        "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"";
    types += kSharedStringsType;
    types += "\"/>";
    for (std::size_t i = 1; i <= n; ++i)
        types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) + ".xml\" ContentType=\"" +
                 kWorksheetType + "\"/>";
    types += "</Types>";

    std::string root_rels = kXmlDecl;
    root_rels += "<Relationships xmlns=\"";
    root_rels += kPackageRelNs;
    root_rels += "\"><Relationship Id=\"rId1\" Type=\"";
    root_rels += kRelTypeBase;
    root_rels += "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";

    std::string wb_rels = kXmlDecl;
    wb_rels += "<Relationships xmlns=\"";
    wb_rels += kPackageRelNs;
    wb_rels += "\">";
    for (std::size_t i = 1; i <= n; ++i)
        wb_rels += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + kRelTypeBase +
                   "worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\"/>";
    wb_rels += "<Relationship Id=\"rId" + std::to_string(n + 1) + "\" Type=\"" + kRelTypeBase +
               "styles\" Target=\"styles.xml\"/>";
    wb_rels += "<Relationship Id=\"rId" + std::to_string(n + 2) + "\" Type=\"" + kRelTypeBase +
               "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    wb_rels += "</Relationships>";

    zout.add("[Content_Types].xml", types);
    zout.add("_rels/.rels", root_rels);
    // new_workbook_part numbers its sheet relationships rId1, rId2… in the book's order, which
    // matches wb_rels above.
    zout.add("xl/workbook.xml", new_workbook_part(book));
    zout.add("xl/_rels/workbook.xml.rels", wb_rels);
    zout.add("xl/styles.xml", styles_xml());
    for (std::size_t i = 1; i <= n; ++i)
        zout.add("xl/worksheets/sheet" + std::to_string(i) + ".xml",
                 new_sheet_xml(*book.sheets()[i - 1], strings, false));
    // The string table is written only after every sheet, because writing the sheets fills it.
    zout.add("xl/sharedStrings.xml", strings.xml());
    return zout.finish();
}

std::string save_over(const Book& book, const BookState& state) {
    ZipIn zin(state.original);
    const std::string wb_part = state.workbook_part;
    const std::string rels_part = rels_part_of(wb_part);
    // This is the workbook's folder with a trailing slash: "xl/workbook.xml" gives "xl/". A part
    // at the package root gives "", since rfind returns npos and npos + 1 is 0.
    const std::string wb_dir = wb_part.substr(0, wb_part.rfind('/') + 1);

    pugi::xml_document workbook, rels, types;
    parse_xml(workbook, zin.read(wb_part), wb_part);
    parse_xml(rels, zin.read(rels_part), rels_part);
    parse_xml(types, zin.read("[Content_Types].xml"), "[Content_Types].xml");
    pugi::xml_node wb_root = workbook.document_element();
    pugi::xml_node rels_root = rels.document_element();
    pugi::xml_node types_root = types.document_element();

    // Part names are compared in lower case, so a new part never takes a name that differs from an
    // existing one only by case.
    std::set<std::string> dropped;                              // parts left out of the new package (lower case)
    std::vector<std::pair<std::string, std::string>> replaced;  // part -> new bytes
    std::set<std::string> used_ids;
    std::set<std::string> used_parts;
    for (const auto& name : zin.names()) used_parts.insert(cp1251::lower(name));

    // The calculation chain lists the cells holding formulas; a formula
    // written as its value would leave it naming a cell without one, so the
    // chain goes, with its relationship and content type, and the
    // applications build it anew.
    for (pugi::xml_node r = rels_root.first_child(); r;) {
        // The next sibling is taken before r can be removed.
        pugi::xml_node next = r.next_sibling();
        // A bare Relationship carries the type so that has_type can test it.
        Relationship rel;
        rel.type = r.attribute("Type").value();
        if (has_type(rel, "calcChain")) {
            dropped.insert(cp1251::lower(resolve_target(wb_part, r.attribute("Target").value())));
            rels_root.remove_child(r);
        } else {
            // The ids of the kept relationships are reserved, so new_id never reuses one.
            used_ids.insert(r.attribute("Id").value());
        }
        r = next;
    }
    // new_id gives the lowest free "rIdN" and reserves it. With rId1 to rId3 taken, it gives rId4.
    auto new_id = [&] {
        for (int i = 1;; ++i) {
            const std::string id = "rId" + std::to_string(i);
            if (used_ids.insert(id).second) return id;
        }
    };
    auto add_rel = [&](const std::string& type, const std::string& target) {
        const std::string id = new_id();
        // Appended elements copy the root's prefix, so they stay in its namespace.
        pugi::xml_node r = rels_root.append_child((prefix_of(rels_root) + "Relationship").c_str());
        r.append_attribute("Id").set_value(id.c_str());
        r.append_attribute("Type").set_value((std::string(kRelTypeBase) + type).c_str());
        r.append_attribute("Target").set_value(target.c_str());
        return id;
    };
    auto add_override = [&](const std::string& part, const char* type) {
        pugi::xml_node o = types_root.append_child((prefix_of(types_root) + "Override").c_str());
        // Content-type part names are absolute, with a leading slash.
        o.append_attribute("PartName").set_value(("/" + part).c_str());
        o.append_attribute("ContentType").set_value(type);
    };

    StringTable strings;
    // The file's shared string table is given to the table before any sheet is written.
    if (!state.shared_strings_part.empty() && zin.has(state.shared_strings_part))
        strings.keep(zin.read(state.shared_strings_part), state.shared_strings_part);
    // Sheets from the file, in the workbook's order.
    pugi::xml_node sheets = child(wb_root, "sheets");
    if (!sheets) throw SheetError("в части " + wb_part + " нет списка листов");
    const std::string r_prefix = relationship_prefix(wb_root);
    // New sheets must get a sheetId no kept sheet uses. A sheet with no sheetId counts as 0.
    int max_sheet_id = 0;
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling())
        if (s.type() == pugi::node_element) max_sheet_id = std::max(max_sheet_id, s.attribute("sheetId").as_int());
    for (const auto& sheet : book.sheets()) {
        // A sheet the program added has no SheetState, so st is null.
        const auto* st = dynamic_cast<const SheetState*>(sheet->format_state.get());
        pugi::xml_node node;
        if (st)
            for (pugi::xml_node s = sheets.first_child(); s && !node; s = s.next_sibling())
                if (s.type() == pugi::node_element && st->rel_id == attribute(s, "id").value()) node = s;
        // Its name is set again because the sheet may have been renamed. Only the part's rows are
        // rewritten.
        if (node && zin.has(st->part)) {
            node.attribute("name").set_value(sheet->utf8_name().c_str());
            replaced.emplace_back(st->part, rewrite_sheet(zin.read(st->part), st->part, *sheet, *st, strings));
            continue;
        }
        // A sheet the file did not have: a new part.
        std::string part;
        // The new part takes the first free worksheets/sheetN.xml in the workbook's folder.
        for (int i = 1;; ++i) {
            part = wb_dir + "worksheets/sheet" + std::to_string(i) + ".xml";
            if (used_parts.insert(cp1251::lower(part)).second) break;
        }
        // The relationship target is relative to the workbook's folder.
        const std::string id = add_rel("worksheet", part.substr(wb_dir.size()));
        add_override(part, kWorksheetType);
        pugi::xml_node s = sheets.append_child((prefix_of(sheets) + "sheet").c_str());
        s.append_attribute("name").set_value(sheet->utf8_name().c_str());
        s.append_attribute("sheetId").set_value(++max_sheet_id);
        s.append_attribute((r_prefix + "id").c_str()).set_value(id.c_str());
        replaced.emplace_back(part, new_sheet_xml(*sheet, strings, true));
    }

    // The names are written into the workbook tree, which is serialized further down.
    write_defined_names(wb_root, book, state.kept_names);
    // Kept formulas carry the results last calculated, and the cells they
    // read may have changed: the applications calculate all again on opening.
    if (std::any_of(book.sheets().begin(), book.sheets().end(), [](const auto& sheet) {
            const auto* st = dynamic_cast<const SheetState*>(sheet->format_state.get());
            return st && !st->formulas.cells.empty();
        }))
        calculate_on_load(wb_root);
    // The workbook is serialized only after the sheet list, the names and calcPr are all settled.
    replaced.emplace_back(wb_part, serialize(workbook));

    // Shared strings.
    std::string sst_part = state.shared_strings_part;
    // There are three cases. If the part is named and present, it is only replaced. If it is named
    // but absent, it gets a content type. If it is not named at all, it gets a free name, a
    // relationship and a content type; for example, sharedStrings1.xml when sharedStrings.xml is
    // taken.
    if (sst_part.empty() || !zin.has(sst_part)) {
        if (sst_part.empty()) {
            sst_part = wb_dir + "sharedStrings.xml";
            for (int i = 1; used_parts.count(cp1251::lower(sst_part)); ++i)
                sst_part = wb_dir + "sharedStrings" + std::to_string(i) + ".xml";
            add_rel("sharedStrings", sst_part.substr(wb_dir.size()));
        }
        add_override(sst_part, kSharedStringsType);
    }
    // The string table is written after every sheet has added its strings.
    replaced.emplace_back(sst_part, strings.xml());

    // Content types of the dropped parts.
    for (pugi::xml_node o = types_root.first_child(); o;) {
        pugi::xml_node next = o.next_sibling();
        if (o.type() == pugi::node_element && local_name(o.name()) == "Override") {
            std::string pn = o.attribute("PartName").value();
            if (!pn.empty() && pn[0] == '/') pn.erase(0, 1);
            if (dropped.count(cp1251::lower(pn))) types_root.remove_child(o);
        }
        o = next;
    }
    // The relationships and content types are serialized last, after every add_rel and
    // add_override.
    replaced.emplace_back(rels_part, serialize(rels));
    replaced.emplace_back("[Content_Types].xml", serialize(types));

    ZipOut zout;
    std::vector<bool> done(replaced.size(), false);
    // Entries are copied in their original order, and a replaced part is written in place of its
    // old entry. zin.find gives one index per name, so a name that appears twice is written once.
    for (std::size_t i = 0; i < zin.names().size(); ++i) {
        const std::string& name = zin.names()[i];
        if (dropped.count(cp1251::lower(name))) continue;
        if (zin.find(name) != static_cast<std::int64_t>(i)) continue;  // an earlier entry of a name given twice
        bool written = false;
        for (std::size_t k = 0; k < replaced.size() && !written; ++k)
            if (!done[k] && same_part(replaced[k].first, name)) {
                zout.add(name, std::move(replaced[k].second));
                done[k] = written = true;
            }
        if (!written) zout.copy(zin, static_cast<std::int64_t>(i), name);
    }
    // Parts the package did not have, such as new sheets or a new string table, are added at the
    // end.
    for (std::size_t k = 0; k < replaced.size(); ++k)
        if (!done[k]) zout.add(replaced[k].first, std::move(replaced[k].second));
    return zout.finish();
}

}  // namespace

std::string save(const Book& book) {
    // A book with no sheets is refused before anything is written.
    if (book.sheets().empty()) throw SheetError("в книге нет ни одного листа: сохранить её нельзя");
    // A file with a sheet name the applications refuse would not open in them.
    for (const auto& sheet : book.sheets()) {
        const std::u16string own = to_utf16(sheet->utf8_name());
        if (own.empty() || own.size() > kMaxSheetNameLength || own.front() == u'\'' || own.back() == u'\'' ||
            own.find_first_of(u":\\/?*[]") != std::u16string::npos)
            throw SheetError("Недопустимое имя листа: \"" + sheet->name() + "\"; книга не сохранена");
    }
    // A book read from a package has a BookState, and that package is rewritten. Any other book
    // gets a new package.
    if (const auto* state = dynamic_cast<const BookState*>(book.format_state.get())) return save_over(book, *state);
    return save_new(book);
}

}  // namespace ogl::sheet::xlsx
