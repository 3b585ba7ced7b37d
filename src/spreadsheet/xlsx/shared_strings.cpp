/*
 * Reads the items of a shared-strings part as cells and builds the part again on save. item_text
 * gives an item's text, both for reading and for StringTable::keep, which indexes a package's own
 * items by their place so that index_of returns those places for texts already there. New texts
 * get places after the kept ones; keep must therefore run before any index_of. xml writes the kept
 * document with the new items spliced in at a marker comment, or a new part when nothing was kept.
 */
#include "spreadsheet/xlsx/shared_strings.h"

#include "common/cp1251.h"
#include "spreadsheet/xlsx/package.h"

namespace ogl::sheet::xlsx {

std::string item_text(const pugi::xml_node& item) {
    // The usual item is one plain <t>: its text is taken where the parser
    // left it, and only several runs are joined first.
    std::string_view first;
    // joined is filled only when a second run appears: for runs "ab" and "cd", first holds "ab",
    // the second call copies it into joined and appends "cd", giving "abcd". The views point into
    // the document and need it alive.
    std::string joined;
    int runs = 0;
    auto add = [&](std::string_view text) {
        if (runs == 1) joined = first;
        if (runs == 0)
            first = text;
        else
            joined += text;
        ++runs;
    };
    for (pugi::xml_node n = item.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        const std::string_view ln = local_name(n.name());
        if (ln == "t") {
            add(n.child_value());
        } else if (ln == "r") {
            // Only the run's first <t> counts; phonetic runs and other children are skipped.
            if (pugi::xml_node t = child(n, "t")) add(t.child_value());
        }
    }
    const std::string_view utf8 = runs > 1 ? std::string_view(joined) : first;
    if (utf8.find("_x") == std::string_view::npos) return std::string(utf8);
    return decode_escapes(utf8);
}

std::vector<Cell> read_shared_strings(const std::string& bytes, const std::string& part) {
    pugi::xml_document doc;
    parse_xml(doc, bytes, part);
    std::vector<Cell> out;
    // Reading accepts both "si" and "sstItem"; an item's position in the vector is its place.
    for (pugi::xml_node si = doc.document_element().first_child(); si; si = si.next_sibling())
        if (si.type() == pugi::node_element && (local_name(si.name()) == "si" || local_name(si.name()) == "sstItem"))
            out.push_back(ExactText::from_utf8(item_text(si)).cell());
    return out;
}

void StringTable::keep(const std::string& bytes, const std::string& part) {
    parse_xml(original_, bytes, part);
    int i = 0;
    // i is the item's place. emplace keeps the first place of a text that occurs twice, so
    // index_of returns that one. Texts beyond Windows-1251 are keyed by their UTF-8 in
    // exact_index_, the others by their Windows-1251 text.
    for (pugi::xml_node si = original_.document_element().first_child(); si; si = si.next_sibling()) {
        if (si.type() != pugi::node_element || local_name(si.name()) != "si") continue;
        const ExactText t = ExactText::from_utf8(item_text(si));
        if (t.exact)
            exact_index_.emplace(*t.exact, i);
        else
            index_.emplace(t.view, i);
        ++i;
    }
    // New texts are numbered from here: with 10 kept items the first new one gets place 10.
    kept_ = i;
}

std::string StringTable::xml() const {
    // With no kept table the part is built from scratch: count is the number of index_of calls,
    // uniqueCount the number of new items.
    if (!original_.document_element()) {
        std::string out = kXmlDecl;
        out += "<sst xmlns=\"";
        out += kMainNs;
        out += "\" count=\"" + std::to_string(count_) + "\" uniqueCount=\"" + std::to_string(list_.size()) + "\">";
        out += items("");
        out += "</sst>";
        return out;
    }
    pugi::xml_document doc;
    doc.reset(original_);
    pugi::xml_node root = doc.document_element();
    // The references of other parts are not counted here: the count,
    // which is optional, goes.
    root.remove_attribute("count");
    pugi::xml_attribute unique = root.attribute("uniqueCount");
    if (!unique) unique = root.append_attribute("uniqueCount");
    // Kept plus new items: 10 kept and 3 new give 13.
    unique.set_value(std::to_string(kept_ + static_cast<int>(list_.size())).c_str());
    // The marker goes last in the root, so the new items land after the kept ones; serialize
    // writes it as a comment, which is then replaced by the items spelled with the root's prefix,
    // e.g. "<x:si><x:t>" under "x:sst".
    root.append_child(pugi::node_comment).set_value(kRowsMarker);
    std::string xml = serialize(doc);
    const std::string marker = std::string("<!--") + kRowsMarker + "-->";
    const auto at = xml.find(marker);
    if (at != std::string::npos) xml.replace(at, marker.size(), items(prefix_of(root)));
    return xml;
}

std::string StringTable::items(const std::string& p) const {
    std::string out;
    for (const Entry& e : list_) {
        // e.text points at a key inside an index map; the nodes of an unordered_map do not move on
        // rehash, so the pointer stays valid while more texts are added. Texts that are not UTF-8
        // are converted from Windows-1251.
        const std::string utf8 = encode_escapes(e.utf8 ? *e.text : cp1251::to_utf8(*e.text));
        // A leading or trailing space, tab or newline needs xml:space="preserve", or readers may
        // trim it.
        const bool keep_space = !utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' ' || utf8.front() == '\t' ||
                                                  utf8.back() == '\t' || utf8.front() == '\n' || utf8.back() == '\n');
        out += "<" + p + "si><" + p + (keep_space ? "t xml:space=\"preserve\">" : "t>");
        append_escaped(out, utf8, false);
        out += "</" + p + "t></" + p + "si>";
    }
    return out;
}

}  // namespace ogl::sheet::xlsx
