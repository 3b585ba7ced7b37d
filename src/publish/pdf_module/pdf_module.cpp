// The PDF part of the program, built as the module oglavlenie-pdf.so
// (pdf_module.h): every use of libqpdf is here.
#include "publish/pdf_module.h"

#include <map>
#include <set>

#include "publish/pdf.h"

// The library's handles without its old smart pointer.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFOutlineObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "common/cp1251.h"

namespace ogl::publish {

namespace fs = std::filesystem;

namespace {

// What the edition's pages are signed with, so that they are never taken for
// a PDF an editor made of a page.
constexpr const char* kEditionCreator = "oglavlenie: PDF edition page";

// With warnings suppressed, a damaged but readable file opens silently. Only a thrown exception
// fails, and it is rethrown as a PdfError naming the file.
void open(QPDF& pdf, const fs::path& file) {
    pdf.setSuppressWarnings(true);
    try {
        pdf.processFile(file.c_str());
    } catch (const std::exception& e) {
        throw PdfError("Файл PDF повреждён или не читается: " + cp1251::path_text(file) + " (" +
                       cp1251::from_utf8(e.what()) + ")");
    }
}

// Writes the whole document into memory; whether and where the bytes are stored is left to the
// caller.
std::string written(QPDF& pdf, const fs::path& file) {
    try {
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        // The same input gives the same bytes: the file's identifier is made
        // from its content, and the streams stay as they were.
        writer.setDeterministicID(true);
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setObjectStreamMode(qpdf_o_preserve);
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
    } catch (const std::exception& e) {
        throw PdfError("Не могу записать файл PDF " + cp1251::path_text(file) + " (" + cp1251::from_utf8(e.what()) +
                       ")");
    }
}

// Page N of "#N", or 0.
std::size_t page_of(const std::string& url) {
    // "#" alone, a non-digit, or more than seven digits gives 0, and seven digits cannot overflow.
    // "#0" also gives 0. For "#18": n = 1, then 1*10+8 = 18.
    if (url.size() < 2 || url[0] != '#' || url.size() > 8) return 0;
    std::size_t n = 0;
    for (std::size_t i = 1; i < url.size(); ++i) {
        if (url[i] < '0' || url[i] > '9') return 0;
        n = n * 10 + static_cast<std::size_t>(url[i] - '0');
    }
    return n;
}

// The items of one level under `parent`; returns {first, last}.
std::pair<QPDFObjectHandle, QPDFObjectHandle> add_items(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages,
                                                        const Outline& items, QPDFObjectHandle parent) {
    QPDFObjectHandle first, last;
    for (const OutlineItem& item : items) {
        // An indirect object, since /Parent, /Prev, /Next, /First and /Last of other entries refer
        // to it.
        QPDFObjectHandle entry = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        entry.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(item.title));
        entry.replaceKey("/Parent", parent);
        // A page beyond the file, such as "#18" in a 12-page file, gets no destination. Because
        // its URL starts with '#', it gets no action either, and neither does an empty URL.
        if (const std::size_t page = page_of(item.url); page >= 1 && page <= pages.size()) {
            // /XYZ with three nulls opens the page and leaves the viewer's position and zoom as
            // they were.
            entry.replaceKey("/Dest",
                             QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                 pages[page - 1], QPDFObjectHandle::newName("/XYZ"), QPDFObjectHandle::newNull(),
                                 QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull()}));
        } else if (!item.url.empty() && item.url[0] != '#') {
            QPDFObjectHandle action = QPDFObjectHandle::newDictionary();
            action.replaceKey("/S", QPDFObjectHandle::newName("/URI"));
            // The URI keeps its bytes as written, unlike the title, which becomes a Unicode text
            // string.
            action.replaceKey("/URI", QPDFObjectHandle::newString(item.url));
            entry.replaceKey("/A", action);
        }
        if (!item.children.empty()) {
            // Recursion is as deep as the outline, with this entry as the children's parent.
            auto [child_first, child_last] = add_items(pdf, pages, item.children, entry);
            entry.replaceKey("/First", child_first);
            entry.replaceKey("/Last", child_last);
            // Closed: the count of the entries that opening it shows, negative.
            entry.replaceKey("/Count", QPDFObjectHandle::newInteger(-static_cast<long long>(item.children.size())));
        }
        // Siblings form a doubly linked chain: the first entry has no /Prev and the last has no
        // /Next.
        if (last.isInitialized()) {
            last.replaceKey("/Next", entry);
            entry.replaceKey("/Prev", last);
        } else {
            first = entry;
        }
        last = entry;
    }
    return {first, last};
}

void set_outline(QPDF& pdf, const Outline& outline) {
    QPDFObjectHandle root = pdf.getRoot();
    // An empty outline removes the file's outline rather than writing an empty one.
    if (outline.empty()) {
        root.removeKey("/Outlines");
        return;
    }
    const std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    QPDFObjectHandle outlines = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    outlines.replaceKey("/Type", QPDFObjectHandle::newName("/Outlines"));
    auto [first, last] = add_items(pdf, pages, outline, outlines);
    outlines.replaceKey("/First", first);
    outlines.replaceKey("/Last", last);
    // Positive because the top level is always shown. Every child level is closed, so the visible
    // count is the number of top-level entries.
    outlines.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(outline.size())));
    root.replaceKey("/Outlines", outlines);
}

// A missing or non-string value gives an empty text, which matches no non-empty title or creator.
std::string string_of(QPDFObjectHandle h) { return h.isString() ? h.getUTF8Value() : std::string(); }

// The reverse of add_items: a destination page is turned back into its number through its object
// id.
Outline read_items(std::vector<QPDFOutlineObjectHelper> items, const std::map<QPDFObjGen, std::size_t>& page_numbers) {
    Outline out;
    for (QPDFOutlineObjectHelper& item : items) {
        OutlineItem o;
        o.title = item.getTitle();
        o.url.assign(1, '#');  // (not `= "#"`: g++ 12 -O3 warns wrongly of an overlap there)
        QPDFObjectHandle page = item.getDestPage();
        // A destination on an object that is not among the document's pages stays "#".
        if (page.isInitialized() && !page.isNull()) {
            if (auto it = page_numbers.find(page.getObjGen()); it != page_numbers.end())
                o.url += std::to_string(it->second);
        } else {
            // /A is read only when there is no destination page. Any action other than a URI
            // leaves "#".
            QPDFObjectHandle action = item.getObjectHandle().getKey("/A");
            if (action.isDictionary() && action.getKey("/S").isName() && action.getKey("/S").getName() == "/URI")
                o.url = string_of(action.getKey("/URI"));
        }
        o.children = read_items(item.getKids(), page_numbers);
        out.push_back(std::move(o));
    }
    return out;
}

// Reads the file, replaces its outline and returns the new bytes; the file on disk is unchanged.
std::string with_outline(const fs::path& file, const Outline& outline) {
    QPDF pdf;
    open(pdf, file);
    set_outline(pdf, outline);
    return written(pdf, file);
}

std::string edition_page(const fs::path& printed, const std::string& prefix, const Outline* outline) {
    QPDF pdf;
    open(pdf, printed);
    for (QPDFObjectHandle page : pdf.getAllPages()) {
        QPDFObjectHandle annots = page.getKey("/Annots");
        if (!annots.isArray()) continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            QPDFObjectHandle action = annot.getKey("/A");
            if (!action.isDictionary() || !action.getKey("/S").isName() || action.getKey("/S").getName() != "/URI")
                continue;
            QPDFObjectHandle uri = action.getKey("/URI");
            if (!uri.isString()) continue;
            const std::string target = uri.getStringValue();
            if (target.compare(0, prefix.size(), prefix) == 0)
                action.replaceKey("/URI", QPDFObjectHandle::newString(target.substr(prefix.size())));
        }
    }
    if (outline) {
        set_outline(pdf, *outline);
        // Asks the viewer to open the file with the outline panel showing.
        pdf.getRoot().replaceKey("/PageMode", QPDFObjectHandle::newName("/UseOutlines"));
    }
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    // Creates the info dictionary when it is missing, so the creator mark is always written.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.removeKey("/CreationDate");
    info.removeKey("/ModDate");
    info.replaceKey("/Creator", QPDFObjectHandle::newString(kEditionCreator));
    // For printed "all_authors.pdf" the stem is "all_authors", so the title compared is
    // ".all_authors.print.htm".
    if (string_of(info.getKey("/Title")) == print_copy_name(printed.stem().string())) {
        info.removeKey("/Title");
        QPDFObjectHandle preferences = pdf.getRoot().getKey("/ViewerPreferences");
        if (preferences.isDictionary()) {
            preferences.removeKey("/DisplayDocTitle");
            std::set<std::string> left = preferences.getKeys();
            left.erase("/Type");
            // A dictionary with nothing left but /Type is removed entirely.
            if (left.empty()) pdf.getRoot().removeKey("/ViewerPreferences");
        }
    }
    return written(pdf, printed);
}

// Any failure to read gives false rather than an error, so a damaged file simply does not count as
// an edition page.
bool edition_page_made(const fs::path& file) {
    try {
        QPDF pdf;
        open(pdf, file);
        QPDFObjectHandle info = pdf.getTrailer().getKey("/Info");
        return info.isDictionary() && string_of(info.getKey("/Creator")) == kEditionCreator;
    } catch (const std::exception&) {
        return false;
    }
}

Outline outline_of(const fs::path& file) {
    QPDF pdf;
    open(pdf, file);
    std::map<QPDFObjGen, std::size_t> page_numbers;
    const std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    // Pages are numbered from 1 and keyed by object number and generation, the form that
    // getDestPage returns.
    for (std::size_t i = 0; i < pages.size(); ++i) page_numbers[pages[i].getObjGen()] = i + 1;
    QPDFOutlineDocumentHelper outlines(pdf);
    return read_items(outlines.getTopLevelOutlines(), page_numbers);
}

std::vector<std::string> links_of(const fs::path& file) {
    QPDF pdf;
    open(pdf, file);
    std::vector<std::string> out;
    std::vector<QPDFObjectHandle> pages = pdf.getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        QPDFObjectHandle annots = pages[i].getKey("/Annots");
        if (!annots.isArray()) continue;
        for (QPDFObjectHandle annot : annots.aitems()) {
            QPDFObjectHandle action = annot.getKey("/A");
            // Unlike edition_page, /S is not checked: any action with a string /URI is listed.
            if (action.isDictionary() && action.getKey("/URI").isString())
                out.push_back(std::to_string(i + 1) + "\t" + action.getKey("/URI").getStringValue());
        }
    }
    return out;
}

// Runs `work`, its exception the error.
template <class Work>
bool guarded(std::string& error, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// The lambdas follow the field order of PdfModule. Every function except is_edition_page turns an
// exception into false plus its text, so nothing is thrown across the module's border.
const PdfModule kModule = {
    kPdfModuleVersion,
    [](const fs::path& pdf, const Outline& outline, std::string& out, std::string& error) {
        return guarded(error, [&] { out = with_outline(pdf, outline); });
    },
    [](const fs::path& printed, const std::string& folder_url, const Outline* outline, std::string& out,
       std::string& error) { return guarded(error, [&] { out = edition_page(printed, folder_url, outline); }); },
    [](const fs::path& pdf) { return edition_page_made(pdf); },
    [](const fs::path& pdf, Outline& out, std::string& error) {
        return guarded(error, [&] { out = outline_of(pdf); });
    },
    [](const fs::path& pdf, std::vector<std::string>& out, std::string& error) {
        return guarded(error, [&] { out = links_of(pdf); });
    },
};

}  // namespace
}  // namespace ogl::publish

// The module's only exported symbol, declared extern "C" so that dlsym finds it by its plain name.
// The table it returns lives as long as the module stays loaded.
extern "C" [[gnu::visibility("default")]] const ogl::publish::PdfModule* ogl_pdf_module() {
    return &ogl::publish::kModule;
}
