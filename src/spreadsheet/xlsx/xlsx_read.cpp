// Reading an .xlsx package into a Book: every worksheet in workbook order,
// shared and inline strings, numbers, booleans, cached formula values and
// the workbook's defined names. The formulas themselves stay in the sheets'
// SheetState, to be written back while their cells are unchanged. The
// shared strings are read in shared_strings.cpp, the defined names in
// workbook_part.cpp.
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "common/cp1251.h"
#include "spreadsheet/cell_budget.h"
#include "spreadsheet/xlsx/package.h"
#include "spreadsheet/xlsx/shared_strings.h"
#include "spreadsheet/xlsx/workbook_part.h"
#include "spreadsheet/xlsx/xlsx.h"
#include "spreadsheet/xlsx/zip_package.h"

namespace ogl::sheet::xlsx {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

int parse_index(std::string_view text, long long limit, bool& ok) {
    const std::string_view t = trimmed(text);
    long long v = 0;
    const auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    ok = res.ec == std::errc() && res.ptr == t.data() + t.size() && v >= 0 && v <= limit;
    return ok ? static_cast<int>(v) : 0;
}

std::string serialize_attributes(const pugi::xml_node& node, std::initializer_list<std::string_view> skip) {
    std::string out;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        bool skipped = false;
        for (auto s : skip)
            if (s == a.name()) skipped = true;
        if (skipped) continue;
        out += ' ';
        out += a.name();
        out += "=\"";
        append_escaped(out, a.value(), true);
        out += '"';
    }
    return out;
}

// Gathers the formulas of a sheet while its cells are read, and settles
// their groups once every cell is in.
class FormulaReader {
public:
    FormulaReader(SheetState& state, std::string prefix, CellBudget& budget, const Sheet& sheet)
        : formulas_(state.formulas), prefix_(std::move(prefix)), budget_(budget), sheet_(sheet) {}

    // A cell read at (row, col) with its <c> element: a later cell of the
    // same address replaces what an earlier one left.
    // A cell `c` with its formula element `f` and value element `v` (either may be empty).
    void cell(int row, int col, const pugi::xml_node& c, pugi::xml_node f, const pugi::xml_node& v,
              std::string_view type) {
        const CellAt at{row, col};
        empty_.erase(at);
        if (auto old = formulas_.cells.find(at); old != formulas_.cells.end()) {
            formulas_.break_group(old->second.group);
            formulas_.cells.erase(old);
        }
        if (!f) return;
        const std::string_view kind = f.attribute("t").value();
        // An empty formula element (some writers put one in each cell an
        // array formula spills into) belongs to the array around it.
        if (kind.empty() && std::string_view(f.child_value()).empty()) empty_.insert(at);
        SheetFormulas::Formula kept;
        kept.file.result_type = std::string(type);
        if (v) kept.file.cached = v.child_value();
        kept.file.cell_attributes = serialize_attributes(c, {"r", "s", "t"});
        if (kind == "shared") {
            auto [it, added] = shared_.try_emplace(f.attribute("si").value(), 0);
            if (added) it->second = new_group();
            kept.group = it->second;
            if (f.attribute("ref")) ++masters_[it->second];
        } else if (kind == "array" || kind == "dataTable") {
            kept.group = new_group();
            FormulaGroup& g = formulas_.groups.back();
            g.area = area_of(f.attribute("ref").value());
            // The formula stands in the first cell of the range it fills.
            if (!g.area || g.area->first_row != row || g.area->first_col != col) g.whole = false;
        }
        // The element is written back inside <c> elements of the sheetData's prefix.
        if (prefix_of(f) != prefix_) f.set_name((prefix_ + "f").c_str());
        kept.file.element = serialize_element(f);
        budget_.add(static_cast<long long>((sizeof(kept) + 64 + kept.file.element.size() +
                                            kept.file.cell_attributes.size() + kept.file.cached.size()) /
                                               56 +
                                           1),
                    sheet_);
        formulas_.cells.emplace(at, std::move(kept));
    }

    // Once the sheet is read: the values the formula cells were read with,
    // and which groups can be kept whole.
    void finish(const Sheet& sheet) {
        auto& formulas = formulas_.cells;
        for (auto& [at, kept] : formulas) kept.origin = origin_of(sheet.cell(at.first, at.second));
        for (const auto& [group, count] : masters_)
            if (count != 1) formulas_.break_group(group);
        for (const auto& [si, group] : shared_)
            if (!masters_.count(group)) formulas_.break_group(group);
        // The range of an array or data-table formula holds its results and
        // nothing else; a range too large to follow is written as values.
        formulas_.take_area_digests(sheet);
        const int last_formula_row = formulas.empty() ? 0 : formulas.rbegin()->first.first;
        for (std::size_t g = 0; g < formulas_.groups.size(); ++g) {
            FormulaGroup& group = formulas_.groups[g];
            if (!group.area || !group.whole) continue;
            const wb::Range& area = *group.area;
            const int last_row = std::min(area.last_row, last_formula_row);
            for (int r = area.first_row; r <= last_row; ++r) {
                for (auto it = formulas.lower_bound({r, area.first_col});
                     it != formulas.end() && it->first.first == r && it->first.second <= area.last_col;) {
                    if (it->second.group == static_cast<int>(g)) {
                        ++it;
                        continue;
                    }
                    if (it->second.group < 0 && empty_.count(it->first)) {
                        it->second.group = static_cast<int>(g);
                        ++it;
                        continue;
                    }
                    group.whole = false;
                    if (it->second.group >= 0) {
                        formulas_.break_group(it->second.group);
                        ++it;
                    } else {
                        it = formulas.erase(it);
                    }
                }
            }
        }
    }

private:
    int new_group() {
        budget_.add(1, sheet_);
        return formulas_.add_group();
    }
    static std::optional<wb::Range> area_of(std::string_view ref) {
        try {
            const auto colon = ref.find(':');
            const auto first = wb::parse_cell_address(ref.substr(0, colon));
            const auto last = colon == std::string_view::npos ? first : wb::parse_cell_address(ref.substr(colon + 1));
            if (last.first < first.first || last.second < first.second) return std::nullopt;
            return wb::Range{{}, first.first, first.second, last.first, last.second};
        } catch (const SheetError&) {
            return std::nullopt;
        }
    }
    static std::string serialize_element(const pugi::xml_node& node) {
        struct Writer : pugi::xml_writer {
            std::string out;
            void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
        } w;
        node.print(w, "", pugi::format_raw, pugi::encoding_utf8);
        return std::move(w.out);
    }

    SheetFormulas& formulas_;
    std::string prefix_;
    CellBudget& budget_;
    const Sheet& sheet_;
    std::map<std::string, int> shared_;  // si -> group
    std::map<int, int> masters_;         // group -> cells carrying the shared formula's text (with ref)
    std::set<CellAt> empty_;             // cells of empty formula elements
};

void read_sheet(Sheet& sheet, SheetState& state, const ZipIn& zin, const std::vector<Cell>& strings,
                CellBudget& budget) {
    pugi::xml_document doc;
    parse_xml(doc, zin.read(state.part), state.part);
    const pugi::xml_node data = child(doc.document_element(), "sheetData");
    if (!data) throw SheetError("в части " + state.part + " нет данных листа (sheetData)");
    const std::string where = "лист \"" + sheet.name() + "\"";
    FormulaReader formulas(state, prefix_of(data), budget, sheet);
    int row_no = 0;
    for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element || local_name(row.name()) != "row") continue;
        if (pugi::xml_attribute r = row.attribute("r")) {
            bool ok = false;
            row_no = parse_index(r.value(), kMaxRows, ok);
            if (!ok || row_no < 1)
                throw SheetError(where + ": недопустимый номер строки \"" + std::string(r.value()) + "\"");
        } else {
            if (++row_no > kMaxRows) throw SheetError(where + ": строк больше, чем вмещает лист");
        }
        std::string attrs = serialize_attributes(row, {"r", "spans"});
        if (!attrs.empty()) state.row_attributes[row_no] = std::move(attrs);
        int col_no = 0;
        for (pugi::xml_node c = row.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element || local_name(c.name()) != "c") continue;
            int cell_row = row_no;
            // The attributes and elements of the cell, in one pass over each.
            pugi::xml_attribute ref, type_attribute, style_attribute;
            for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute()) {
                const char* n = a.name();
                if (n[0] == '\0' || n[1] != '\0') continue;
                pugi::xml_attribute* slot = n[0] == 'r'   ? &ref
                                            : n[0] == 't' ? &type_attribute
                                            : n[0] == 's' ? &style_attribute
                                                          : nullptr;
                if (slot && !*slot) *slot = a;
            }
            pugi::xml_node v, f, is;
            for (pugi::xml_node e = c.first_child(); e; e = e.next_sibling()) {
                if (e.type() != pugi::node_element) continue;
                const std::string_view ln = local_name(e.name());
                pugi::xml_node* slot = ln == "v" ? &v : ln == "f" ? &f : ln == "is" ? &is : nullptr;
                if (slot && !*slot) *slot = e;
            }
            if (ref) {
                try {
                    std::tie(cell_row, col_no) = wb::parse_cell_address(ref.value());
                } catch (const SheetError&) {
                    throw SheetError(where + ": недопустимый адрес ячейки \"" + cp1251::from_utf8(ref.value()) + "\"");
                }
            } else if (++col_no > kMaxCols) {
                throw SheetError(where + ": столбцов больше, чем вмещает лист");
            }
            auto addr = [&] { return wb::cell_address(cell_row, col_no); };
            const std::string_view type = type_attribute.value();
            Cell cell;
            const std::uint32_t style = style_attribute.as_uint(0);
            cell.style = style;
            if (type == "inlineStr") {
                if (is) cell = Cell::text(item_text(is), style);
            } else if (v && type == "str") {
                std::string t = decode_escapes(v.child_value());
                if (t.empty() && !f) {
                    // An empty text outside a formula: nothing to keep.
                } else if (trimmed(t).empty()) {
                    // A formula's empty or blank text: the stages see an
                    // empty cell, the file gets the text back.
                    cell.kind = Cell::Kind::Text;
                    cell.exact = std::make_shared<const std::string>(std::move(t));
                } else {
                    cell = Cell::text(t, style);
                }
            } else if (!v || trimmed(v.child_value()).empty()) {
                // No value (or a formula never calculated): an empty cell.
            } else if (type == "s") {
                bool ok = false;
                const int i = parse_index(v.child_value(), static_cast<long long>(strings.size()) - 1, ok);
                if (!ok)
                    throw SheetError(where + ", ячейка " + addr() + ": нет строки номер \"" +
                                     cp1251::from_utf8(v.child_value()) + "\" в таблице строк");
                cell = strings[static_cast<std::size_t>(i)];
                cell.style = style;
            } else if (type == "e") {
                cell = Cell::text(decode_escapes(v.child_value()), style);
                cell.kind = Cell::Kind::Error;
                if (!error_code(trimmed(v.child_value()), cell.error_code)) cell.error_code = 0x2A;
            } else if (type == "d") {
                cell = Cell::iso_date(decode_escapes(v.child_value()), style);
            } else if (type == "b") {
                const std::string_view t = trimmed(v.child_value());
                cell = Cell::boolean(t == "1" || t == "true", style);
            } else if (type.empty() || type == "n") {
                const std::string_view t = trimmed(v.child_value());
                double d = 0;
                const auto res = std::from_chars(t.data(), t.data() + t.size(), d);
                if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size())
                    throw SheetError(where + ", ячейка " + addr() + ": \"" + cp1251::from_utf8(t) + "\" не число");
                cell = Cell::number(d, style);
            } else {
                throw SheetError(where + ", ячейка " + addr() + ": неизвестный тип \"" + cp1251::from_utf8(type) +
                                 "\"");
            }
            formulas.cell(cell_row, col_no, c, f, v, type);
            if (!cell.holds_value() && cell.style == 0) continue;
            budget.take(sheet, cell_row, col_no, cell);
            sheet.set_cell(cell_row, col_no, std::move(cell));
        }
    }
    formulas.finish(sheet);
}

void load_package(Book& book, std::string bytes) {
    auto state = std::make_shared<BookState>();
    state->original = std::make_shared<const std::string>(std::move(bytes));
    ZipIn zin(state->original);

    state->workbook_part = workbook_part_of(zin);
    if (!zin.has(state->workbook_part)) throw SheetError("нет части " + state->workbook_part + " (это не книга .xlsx)");
    pugi::xml_document workbook;
    parse_xml(workbook, zin.read(state->workbook_part), state->workbook_part);

    const std::string rels_part = rels_part_of(state->workbook_part);
    pugi::xml_document rels_doc;
    parse_xml(rels_doc, zin.read(rels_part), rels_part);
    const std::vector<Relationship> rels = parse_relationships(rels_doc, state->workbook_part);

    std::vector<Cell> strings;
    for (const auto& rel : rels)
        if (!rel.external && has_type(rel, "sharedStrings")) {
            state->shared_strings_part = rel.target;
            strings = read_shared_strings(zin.read(rel.target), rel.target);
            break;
        }

    CellBudget budget;
    const pugi::xml_node sheets = child(workbook.document_element(), "sheets");
    for (pugi::xml_node s = sheets.first_child(); s; s = s.next_sibling()) {
        if (s.type() != pugi::node_element || local_name(s.name()) != "sheet") continue;
        const std::string rid = attribute(s, "id").value();
        const Relationship* rel = nullptr;
        for (const auto& r : rels)
            if (r.id == rid) rel = &r;
        // A sheet without its part (no relationship, an empty one, or one to a
        // part the package lacks) is left out, the other sheets read; chart
        // sheets and the like hold no cells. They all stay in the file as they are.
        if (!rel || rel->target.empty() || !zin.has(rel->target)) continue;
        if (rel->external || !has_type(*rel, "worksheet")) continue;
        auto sheet_state = std::make_shared<SheetState>();
        sheet_state->part = rel->target;
        sheet_state->rel_id = rid;
        sheet_state->name_utf8 = s.attribute("name").value();
        if (sheet_state->name_utf8.empty()) throw SheetError("у листа нет имени");
        Sheet& sheet = book.add_sheet_utf8(sheet_state->name_utf8);
        sheet.format_state = sheet_state;
        read_sheet(sheet, *sheet_state, zin, strings, budget);
    }
    if (book.sheets().empty()) throw SheetError("в книге нет ни одного листа");

    if (const pugi::xml_node names = child(workbook.document_element(), "definedNames"))
        read_defined_names(book, *state, names);
    book.format_state = state;
}

}  // namespace

bool looks_like(const std::string& bytes) { return bytes.size() >= 4 && bytes.compare(0, 4, "PK\x03\x04") == 0; }

void load(Book& book, std::string bytes) {
    try {
        load_package(book, std::move(bytes));
    } catch (const SheetError& e) {
        throw SheetError(std::string("Книга повреждена или не является книгой .xlsx: ") + e.what());
    }
}

}  // namespace ogl::sheet::xlsx
