// The functions of pdf.h, each handed to the PDF module (pdf_module.h),
// which is loaded at the first of them.
#include "publish/pdf.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "common/cp1251.h"
#include "publish/links.h"
#include "publish/pdf_module.h"

namespace ogl::publish {

namespace fs = std::filesystem;

namespace {

// The file name tried in every place that module_places lists, and the name given in the message
// when no place holds it.
constexpr const char* kModuleName = "oglavlenie-pdf.so";

// Where the module is looked for, in order: OGL_PDF_MODULE when set; beside
// the program (a build tree); one folder up (the build tree's test
// programs); where the package installs it, relative to the program.
std::vector<fs::path> module_places() {
    std::vector<fs::path> places;
    // An empty OGL_PDF_MODULE counts as unset, so the search starts beside the program.
    if (const char* set = std::getenv("OGL_PDF_MODULE"); set && *set) places.emplace_back(set);
    std::error_code ec;
    // When /proc/self/exe cannot be read, only the place from the environment is tried.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path dir = program.parent_path();
        places.push_back(dir / kModuleName);
        places.push_back(dir.parent_path() / kModuleName);
        // lexically_normal folds the relative steps from the program's folder into one path
        // without touching the disk.
        places.push_back((dir / OGL_PDF_MODULE_DIR_FROM_BINDIR / kModuleName).lexically_normal());
    }
    return places;
}

// Once loaded() has returned, exactly one of the two is set: the table on success, otherwise the
// reason.
struct Loaded {
    const PdfModule* module = nullptr;
    std::string failure;  // why there is none
};

// call_once makes the search run at most once per process, even with concurrent callers. A failure
// is kept, so every later call sees the same reason, even if a module is put in place afterwards.
const Loaded& loaded() {
    static Loaded result;
    static std::once_flag once;
    std::call_once(once, [] {
        std::string tried;
        for (const fs::path& place : module_places()) {
            std::error_code ec;
            // A place without a regular file is only added to the list in the message, and the
            // search goes on.
            if (!fs::is_regular_file(place, ec)) {
                tried += (tried.empty() ? "" : ", ") + cp1251::path_text(place);
                continue;
            }
            // The first regular file found decides: if it fails to load, later places are not
            // tried. RTLD_NOW resolves every symbol now, so a missing library shows up here and
            // not at a later call. The handle is never closed, and the table pointer kept in
            // result needs that.
            void* handle = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                const char* why = ::dlerror();
                result.failure =
                    "Не удалось загрузить " + cp1251::path_text(place) + ": " + cp1251::from_utf8(why ? why : "");
                return;
            }
            using Entry = const PdfModule* (*)();
            // A file without the entry point gives a null entry and so a null module. It then gets
            // the same message as a table of another version.
            const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "ogl_pdf_module"));
            const PdfModule* module = entry ? entry() : nullptr;
            if (!module || module->version != kPdfModuleVersion) {
                result.failure = "Файл " + cp1251::path_text(place) + " от другой версии программы";
                return;
            }
            result.module = module;
            return;
        }
        // Reached only when no place held a regular file; `tried` names all of them.
        result.failure = "Не найдена часть программы для PDF (" + std::string(kModuleName) + "), искали: " + tried;
    });
    return result;
}

// Turns a failed load into a PdfError on each use, with the reason that was kept.
const PdfModule& module() {
    const Loaded& l = loaded();
    if (!l.module) throw PdfError(l.failure);
    return *l.module;
}

}  // namespace

std::string pdf_with_outline(const fs::path& pdf, const Outline& outline) {
    std::string out, error;
    if (!module().with_outline(pdf, outline, out, error)) throw PdfError(error);
    return out;
}

std::string edition_page(const fs::path& printed, const fs::path& folder, const Outline* outline) {
    std::string out, error;
    // The trailing "/" keeps a link to the folder itself unchanged, and it keeps a link that
    // merely begins with the folder's name from losing that name.
    if (!module().edition_page(printed, file_url(folder) + "/", outline, out, error)) throw PdfError(error);
    return out;
}

// Never throws: a module that could not be loaded gives false, so a file can be tested even where
// PDF work is impossible.
bool is_edition_page(const fs::path& pdf) {
    const Loaded& l = loaded();
    return l.module && l.module->is_edition_page(pdf);
}

Outline pdf_outline(const fs::path& pdf) {
    Outline out;
    std::string error;
    if (!module().outline(pdf, out, error)) throw PdfError(error);
    return out;
}

std::vector<std::string> pdf_links(const fs::path& pdf) {
    std::vector<std::string> out;
    std::string error;
    if (!module().links(pdf, out, error)) throw PdfError(error);
    return out;
}

}  // namespace ogl::publish
