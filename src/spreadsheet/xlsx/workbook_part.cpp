/*
 * Handles the workbook part: finding it through the package relationships, reading its defined
 * names into the book, and editing the part on save. Names the engine can hold become book names,
 * as ranges when they are fully anchored references to a known sheet and as formula text
 * otherwise; every other name is kept as a KeptName with its attributes and formula and written
 * back before the book's own names. write_defined_names, calculate_on_load and relationship_prefix
 * edit a parsed root in place, and new elements go after the last present of the siblings each
 * function lists.
 */
#include "spreadsheet/xlsx/workbook_part.h"

#include "common/cp1251.h"

namespace ogl::sheet::xlsx {

namespace {

// Whether every cell of a reference is anchored ("Sheet!$A$2:$G$41"). A name
// with a relative part keeps the text the file gave it.
bool anchored(std::string_view ref) {
    // The sheet part is cut at the last '!'. Each cell of the reference must be '$', letters, '$',
    // digits: "Sheet!$A$2:$G$41" passes, while "$A2", "$A$1:B3", "$A:$A" and "$A$1,$B$2" fail.
    const auto bang = ref.rfind('!');
    std::string_view cells = bang == std::string_view::npos ? ref : ref.substr(bang + 1);
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    while (true) {
        const auto colon = cells.find(':');
        const std::string_view cell = cells.substr(0, colon);
        std::size_t i = 0;
        if (i >= cell.size() || cell[i++] != '$') return false;
        const std::size_t letters = i;
        while (i < cell.size() && letter(cell[i])) ++i;
        // i == letters means no column letters.
        if (i == letters || i >= cell.size() || cell[i++] != '$') return false;
        const std::size_t digits = i;
        while (i < cell.size() && digit(cell[i])) ++i;
        // i != cell.size() means something follows the row digits.
        if (i == digits || i != cell.size()) return false;
        if (colon == std::string_view::npos) return true;
        cells = cells.substr(colon + 1);
    }
}

// The formula of a workbook name, A1 style, UTF-8.
std::string name_formula(const Book& book, const Name& n) {
    // A name without a range writes its stored formula text.
    if (!n.range) return cp1251::to_utf8(n.formula);
    wb::Range r = *n.range;
    const Sheet* s = book.find_sheet(r.sheet);
    // The range's sheet is no longer in the book.
    if (!s) return "#REF!";
    r.sheet = s->name();
    std::string a1 = a1_reference(r);
    // The sheet's own spelling when the file had characters beyond Windows-1251.
    const std::string sheet_utf8 = s->utf8_name();
    // The two differ when the sheet's name holds characters Windows-1251 cannot. The sheet part is
    // then rebuilt from the UTF-8 name, quoted with apostrophes doubled ("O'k" gives "'O''k'"),
    // followed by the cell part from the last '!', e.g. "!$A$1".
    if (cp1251::to_utf8(s->name()) != sheet_utf8) {
        std::string quoted = "'";
        for (char ch : sheet_utf8) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        quoted += "'";
        return quoted + cp1251::to_utf8(a1.substr(a1.rfind('!')));
    }
    return cp1251::to_utf8(a1);
}

}  // namespace

// Falls back to "xl/workbook.xml" when there are no package relationships or none is an internal
// officeDocument. The source "" resolves targets from the package root; the first match wins.
std::string workbook_part_of(const ZipIn& zin) {
    std::string part = "xl/workbook.xml";
    if (zin.has("_rels/.rels")) {
        pugi::xml_document rels;
        try {
            parse_xml(rels, zin.read("_rels/.rels"), "_rels/.rels");
            for (const auto& rel : parse_relationships(rels, ""))
                if (!rel.external && has_type(rel, "officeDocument")) {
                    part = rel.target;
                    break;
                }
        } catch (const SheetError&) {
            // Damaged package relationships: the workbook in its usual place
            // still opens, as other readers open it.
        }
    }
    return part;
}

void read_defined_names(Book& book, BookState& state, const pugi::xml_node& names) {
    for (pugi::xml_node dn = names.first_child(); dn; dn = dn.next_sibling()) {
        if (dn.type() != pugi::node_element || local_name(dn.name()) != "definedName") continue;
        const std::string name_utf8 = dn.attribute("name").value();
        const std::string formula_utf8 = dn.child_value();
        const std::string name = cp1251::from_utf8(name_utf8);
        const bool local = !dn.attribute("localSheetId").empty();
        const bool hidden = dn.attribute("hidden").as_bool(false);
        // Built-in names start with "_xlnm.", in any case.
        const bool builtin = cp1251::upper(name).rfind("_XLNM.", 0) == 0;
        const std::string key = name_key("", name);
        bool duplicate = false;
        // The check runs against names already in the book, including those set earlier in this
        // loop, keyed with an empty scope.
        for (const auto& n : book.names())
            if (name_key("", n.name) == key) duplicate = true;
        // A name or a formula beyond Windows-1251 stays as the file had it.
        if (local || hidden || builtin || duplicate || name.empty() || cp1251::to_utf8(name) != name_utf8 ||
            cp1251::to_utf8(cp1251::from_utf8(formula_utf8)) != formula_utf8) {
            KeptName kept;
            for (pugi::xml_attribute a = dn.first_attribute(); a; a = a.next_attribute())
                kept.attributes.emplace_back(a.name(), a.value());
            kept.formula = formula_utf8;
            state.kept_names.push_back(std::move(kept));
            continue;
        }
        Name n;
        n.name = name;
        const std::string formula = cp1251::from_utf8(formula_utf8);
        // Only fully anchored formulas are tried as ranges; others stay formula text.
        if (anchored(formula)) {
            try {
                wb::Range range = parse_a1_reference(formula);
                // A sheet the book does not have leaves the range unset, so the formula text is
                // kept; a parse failure does the same.
                if (const Sheet* s = book.find_sheet(range.sheet)) {
                    range.sheet = s->name();
                    n.range = range;
                }
            } catch (const SheetError&) {
            }
        }
        if (!n.range) n.formula = formula;
        book.set_name(std::move(n));
    }
}

// fullCalcOnLoad="1" asks the opening application to recompute every formula. A missing calcPr
// goes after the last present of the listed siblings, spelled with the root's prefix.
void calculate_on_load(pugi::xml_node root) {
    pugi::xml_node calc = child(root, "calcPr");
    if (!calc) {
        pugi::xml_node after;
        for (const char* ln : {"sheets", "functionGroups", "externalReferences", "definedNames"})
            if (pugi::xml_node n = child(root, ln)) after = n;
        const std::string name = prefix_of(root) + "calcPr";
        calc = after ? root.insert_child_after(name.c_str(), after) : root.append_child(name.c_str());
    }
    pugi::xml_attribute full = calc.attribute("fullCalcOnLoad");
    if (!full) full = calc.append_attribute("fullCalcOnLoad");
    full.set_value("1");
}

void write_defined_names(pugi::xml_node root, const Book& book, const std::vector<KeptName>& kept) {
    pugi::xml_node old = child(root, "definedNames");
    const std::string p = prefix_of(root);
    std::vector<const KeptName*> keep;
    for (const auto& k : kept) {
        std::string name;
        bool local = false;
        // Sheet-scoped names are always kept; workbook-scoped ones only when file_name_goes_back
        // accepts their key.
        for (const auto& [a, v] : k.attributes) {
            if (a == "name") name = v;
            if (a == "localSheetId") local = true;
        }
        // A workbook name of the book replaces a kept one of the same name.
        const ExactText spelling = ExactText::from_utf8(name);
        if (!local && !file_name_goes_back(book, name_key("", spelling.view, spelling.exact.get()), true)) continue;
        keep.push_back(&k);
    }
    // With nothing to write, the element is removed entirely.
    if (keep.empty() && book.names().empty()) {
        if (old) root.remove_child(old);
        return;
    }
    pugi::xml_node names = old;
    if (!names) {
        pugi::xml_node after;
        for (const char* ln : {"sheets", "functionGroups", "externalReferences"})
            if (pugi::xml_node n = child(root, ln)) after = n;
        names = after ? root.insert_child_after((p + "definedNames").c_str(), after)
                      : root.append_child((p + "definedNames").c_str());
    }
    while (names.first_child()) names.remove_child(names.first_child());
    for (const KeptName* k : keep) {
        pugi::xml_node dn = names.append_child((p + "definedName").c_str());
        for (const auto& [a, v] : k->attributes) dn.append_attribute(a.c_str()).set_value(v.c_str());
        // pugixml escapes the formula text when the document is saved.
        dn.text().set(k->formula.c_str());
    }
    for (const auto& n : book.names()) {
        pugi::xml_node dn = names.append_child((p + "definedName").c_str());
        dn.append_attribute("name").set_value(cp1251::to_utf8(n.name).c_str());
        dn.text().set(name_formula(book, n).c_str());
    }
}

// Any prefix bound to a namespace ending in "/relationships" is taken, which covers both
// transitional and strict packages. When none is declared, "r" is declared on the root.
std::string relationship_prefix(pugi::xml_node root) {
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view n(a.name());
        const std::string_view v(a.value());
        if (n.substr(0, 6) == "xmlns:" && v.size() > 14 && v.substr(v.size() - 14) == "/relationships")
            return std::string(n.substr(6)) + ":";
    }
    root.append_attribute("xmlns:r").set_value(kRelNs);
    return "r:";
}

// Sheets are numbered 1..n in book order, sheetId i with relationship id "rId" + i. The text is
// parsed so that write_defined_names edits it like a part from a file; sheet names are escaped as
// attribute values.
std::string new_workbook_part(const Book& book) {
    const std::size_t n = book.sheets().size();
    pugi::xml_document workbook;
    {
        std::string xml = kXmlDecl;
        xml += "<workbook xmlns=\"";
        xml += kMainNs;
        xml += "\" xmlns:r=\"";
        xml += kRelNs;
        xml += "\"><sheets>";
        for (std::size_t i = 1; i <= n; ++i) {
            xml += "<sheet name=\"";
            append_escaped(xml, book.sheets()[i - 1]->utf8_name(), true);
            xml += "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" + std::to_string(i) + "\"/>";
        }
        xml += "</sheets></workbook>";
        parse_xml(workbook, xml, "xl/workbook.xml");
    }
    write_defined_names(workbook.document_element(), book, {});
    return serialize(workbook);
}

}  // namespace ogl::sheet::xlsx
