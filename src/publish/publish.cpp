#include "publish/publish.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <functional>
#include <future>
#include <memory>
#include <system_error>

#include "common/cp1251.h"
#include "common/format.h"
#include "common/lines.h"
#include "common/os_error.h"
#include "issue/volume_page.h"
#include "publish/browser.h"
#include "publish/fingerprints.h"
#include "publish/links.h"
#include "publish/outline.h"
#include "publish/pdf.h"
#include "publish/tools.h"
#include "session/content_book.h"
#include "workbook/layout.h"

namespace ogl {

using namespace publish;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPages[] = {"all_authors", "all_rubriks", "all_content"};

// How a page becomes DjVu, part of its fingerprint: a page made another way
// is made again.
constexpr const char* kDjvuPageHow = "djvu page 2 --dpi=200";
// The same for a page of the PDF edition; 2: no title naming the printed copy.
constexpr const char* kPdfPageHow = "pdf page 2";

// The first line of the copy of a page that is printed: no script, nothing
// from outside the local files.
constexpr const char* kPrintPolicy =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src file: data:; "
    "style-src file: 'unsafe-inline'; font-src file: data:\">";

// The second line: the copy shows nothing on a screen, so the browser lays
// the page out once, for print, and not first for its window as well. The
// window's layout of the largest page is a seventh of the printing's peak
// memory, and nothing of it is used in print, where the rule does not apply:
// the printed pages, their pictures, fonts and links are the same.
constexpr const char* kPrintOnlyLayout = "<style>@media screen { html { display: none } }</style>";

struct Tool {
    const char* name;
    const char* package;
    // Programs that serve as well, tried in turn when the first is missing.
    std::array<const char*, 2> also{};
};
constexpr Tool kDjvused{"djvused", "djvulibre-bin"};
constexpr Tool kPdf2djvu{"pdf2djvu", "pdf2djvu"};
// The browser's headless shell prints the same pages as the browser itself
// without the browser's window code and without a separate process that puts
// the printed PDF together: publishing the pages of a full archive peaks a
// sixth lower in its largest process and a quarter lower in all of them
// together, and takes a fifth less CPU time. The browser itself still serves.
constexpr Tool kChromium{"chromium-headless-shell", "chromium-headless-shell", {"chromium", "chromium-browser"}};

// The programs found on the PATH.
struct Tools {
    fs::path djvused, pdf2djvu, chromium;
};

fs::path require(const Tool& tool) {
    fs::path found = find_tool(tool.name);
    for (const char* other : tool.also)
        if (found.empty() && other) found = find_tool(other);
    if (found.empty())
        throw StageError(
            Format("Не найдена программа %0:s, без неё файлы DjVu не создать. Установите пакет "
                   "%1:s: sudo apt-get install %1:s",
                   {tool.name, tool.package}));
    return found;
}

// A relative file name made of program text, as the file system spells it.
fs::path disk_name(const std::string& text) { return fs::path(cp1251::to_utf8(text)); }

// Why a program failed, as one Windows-1251 text: the last line it wrote to
// standard error, or its exit status.
std::string reason(const ToolResult& r) {
    if (r.timed_out) return "программа не завершилась вовремя";
    const std::string_view err = last_line(r.err);
    if (!err.empty()) return cp1251::from_utf8(err);
    return r.status < 0 ? std::string("программа не запустилась или прервана")
                        : Format("код завершения %d", {r.status});
}

// A scratch folder for scripts and the browser's profile, removed at the end.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "oglavlenie-publish-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw StageError("Не могу создать временную папку для файлов DjVu");
        dir_ = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
};

// A temporary file beside a target, renamed over it by commit(); removed when
// not committed.
class TempBeside {
public:
    explicit TempBeside(const fs::path& target) : target_(target) {
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        ::close(fd);
        path_ = pattern;
    }
    ~TempBeside() {
        if (path_.empty()) return;
        std::error_code ec;
        fs::remove(path_, ec);
    }
    TempBeside(const TempBeside&) = delete;
    TempBeside& operator=(const TempBeside&) = delete;

    bool valid() const { return !path_.empty(); }
    const fs::path& path() const { return path_; }

    // Gives the file the target's permissions (or rw-r--r-- for a new one) and
    // renames it over the target.
    bool commit(std::error_code& ec) {
        std::error_code ignored;
        const fs::file_status st = fs::status(target_, ignored);
        const fs::perms perms = fs::exists(st) ? st.permissions()
                                               : fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::group_read | fs::perms::others_read;
        fs::permissions(path_, perms, ignored);
        fs::rename(path_, target_, ec);
        if (ec) return false;
        path_.clear();
        return true;
    }

private:
    fs::path target_;
    fs::path path_;
};

class Publisher {
public:
    Publisher(Session& session, const Tools& tools, const Scratch& scratch)
        : s_(session), ui_(*session.ui), tools_(tools), scratch_(scratch), prints_(session.app_folder) {}

    // What was made is remembered for the next publish.
    void save_fingerprints() const { prints_.save(); }

    void issues();
    // A page of the archive into DjVu: start_page prints it and starts its
    // conversion, which goes on beside the next page's; finish_page waits for
    // it and puts in the links and the outline. A job whose page needs no work
    // or failed (the error logged) has no conversion.
    struct PageJob {
        std::string name;
        fs::path target, pdf;
        std::uint64_t inputs = 0;
        std::unique_ptr<TempBeside> temp;
        std::future<ToolResult> conversion;
    };
    PageJob start_page(const std::string& name, const Outline* archive_outline);
    void finish_page(PageJob& job, const Outline* archive_outline);
    // The PDF edition's steps.
    void issues_pdf();

    // An issue whose file and bookmarks file are there.
    struct IssueFile {
        std::string year, number, file_key;
        fs::path target;
        Outline outline;
        std::uint64_t inputs = 0;  // its fingerprint
    };
    // For every issue of the list: checks its key, its <year>/<file key><ext>
    // and its bookmarks file (what is missing is one error-log entry), and
    // calls `put` for those whose file does not carry the outline yet.
    void each_issue(const char* ext, const char* format_name, const std::function<void(const IssueFile&)>& put);
    void page_pdf(const std::string& name, const Outline* archive_outline);

    void local_bar(int maximum) { ui_.progress_setup(Ui::Bar::Local, 0, maximum); }
    // Ends the browser once the last page is printed: its memory is free
    // for the conversions still running.
    void pages_printed() { browser_.reset(); }

private:
    // Puts `outline` into the DjVu file `djvu` in place; false with the
    // program's reason when djvused fails.
    bool set_outline(const fs::path& djvu, const Outline& outline, std::string& why);
    // Prints DIR/<name>.htm into a PDF of the scratch folder; false (with the
    // error logged) when it fails.
    bool print(const std::string& name, fs::path& pdf, bool tagged);
    // Starts the browser that prints the pages.
    void start_browser();
    void page_error(const std::string& message) { s_.Add_Error("----", "--", "---", message); }
    // The fingerprint of what a page's output is made from: the page (or the
    // PDF beside it), its style sheet and pictures, the archive outline and
    // how it is made.
    std::uint64_t page_inputs(const std::string& name, const char* how, const Outline* archive_outline) const;

    Session& s_;
    Ui& ui_;
    const Tools& tools_;
    const Scratch& scratch_;
    Fingerprints prints_;
    std::unique_ptr<Browser> browser_;  // started at the first page printed
};

bool Publisher::set_outline(const fs::path& djvu, const Outline& outline, std::string& why) {
    // djvused reads the outline from its script up to the line "."; the
    // script goes in as a file argument, so no file name is ever parsed.
    const fs::path script = scratch_.dir() / "outline.txt";
    write_file_atomic(script, outline_script(outline));
    const ToolResult r = run_tool({tools_.djvused.string(), djvu.string(), "-f", script.string(), "-s"});
    if (!r.ok()) why = reason(r);
    return r.ok();
}

void Publisher::start_browser() {
    // The low-end mode's smaller caches in the page's process print the
    // largest page with a sixth less memory, and the same pages. Text is laid
    // out with the fonts' own widths, unhinted: the headless shell hints them
    // fully by default, which makes lines a little narrower than the browser
    // itself makes them, and breaks lines and pages elsewhere.
    //
    // A page's layout lives in the page process's collected heap, and the
    // collector paces itself by the script heap's limit: a small limit makes
    // it free the layout it has replaced sooner while printing, which takes
    // the largest process down by a sixth again. The pace is set by the
    // largest page, so that a page twice the size is not printed half as
    // slowly again. Scripts never run in a print copy, so the script heap
    // itself stays far below any of these limits.
    std::uintmax_t largest = 0;
    for (const char* page : kPages) {
        std::error_code size_ec;
        const std::uintmax_t size = fs::file_size(s_.file(std::string(page) + ".htm"), size_ec);
        if (!size_ec) largest = std::max(largest, size);
    }
    constexpr std::uintmax_t kHeapStep = 64, kPageStep = 3u << 20;
    const std::uintmax_t heap_mb = kHeapStep * std::max<std::uintmax_t>(1, (largest + kPageStep - 1) / kPageStep);
    std::vector<std::string> argv = {tools_.chromium.string(),
                                     "--headless",
                                     "--disable-gpu",
                                     "--no-first-run",
                                     "--no-default-browser-check",
                                     "--disable-extensions",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--host-resolver-rules=MAP * ~NOTFOUND",
                                     "--proxy-server=127.0.0.1:9",
                                     "--enable-low-end-device-mode",
                                     "--font-render-hinting=none",
                                     "--js-flags=--max-old-space-size=" + std::to_string(heap_mb),
                                     "--user-data-dir=" + (scratch_.dir() / "profile").string()};
    // Chromium refuses to run as root inside its sandbox.
    if (::geteuid() == 0) argv.insert(argv.begin() + 2, "--no-sandbox");
    argv.push_back("about:blank");
    browser_ = std::make_unique<Browser>(std::move(argv), scratch_.dir() / "browser.log");
}

bool Publisher::print(const std::string& name, fs::path& pdf, bool tagged) {
    ui_.set_status(Format("Создание %s.pdf...", {name}));
    ui_.process_events();
    const fs::path htm = s_.file(name + ".htm");
    pdf = scratch_.dir() / (name + ".pdf");
    std::error_code ec;
    fs::remove(pdf, ec);
    // Texts of the workbook reach the pages unescaped, so what is printed is a
    // copy of the page beside it that forbids scripts and everything not in a
    // local file, and the browser has no way out to the network: a title
    // holding a <script> or a picture on a server can neither run nor call out.
    const fs::path copy = s_.file(print_copy_name(name));
    struct Remove {
        fs::path file;
        ~Remove() {
            std::error_code ignored;
            fs::remove(file, ignored);
        }
    } remove_copy{copy};
    try {
        write_file_atomic(copy, std::string(kPrintPolicy) + "\r\n" + kPrintOnlyLayout + "\r\n" + read_file(htm));
    } catch (const std::exception& e) {
        page_error(Format("Не удалось напечатать %s.htm в PDF: %s", {name, std::string(e.what())}));
        return false;
    }
    if (!browser_) start_browser();
    std::string why;
    if (!browser_->print(file_url(fs::absolute(copy)), pdf, tagged, std::chrono::seconds(300), why) ||
        !fs::is_regular_file(pdf, ec) || fs::file_size(pdf, ec) == 0) {
        page_error(Format("Не удалось напечатать %s.htm в PDF: %s", {name, why.empty() ? "пустой PDF" : why}));
        return false;
    }
    return true;
}

std::uint64_t Publisher::page_inputs(const std::string& name, const char* how, const Outline* archive_outline) const {
    auto bytes_of = [](const fs::path& file) {
        try {
            return read_file(file);
        } catch (const FileReadError&) {
            return std::string("(none)");
        }
    };
    std::uint64_t h = fingerprint(how);
    h = fingerprint(archive_outline ? outline_script(*archive_outline) : std::string("(no outline)"), h);
    std::error_code ec;
    const fs::path own_pdf = s_.file(name + ".pdf");
    const bool from_own_pdf =
        std::string_view(how).rfind("djvu", 0) == 0 && fs::is_regular_file(own_pdf, ec) && !is_edition_page(own_pdf);
    const std::string page = bytes_of(from_own_pdf ? own_pdf : s_.file(name + ".htm"));
    h = fingerprint(page, h);
    h = fingerprint(bytes_of(s_.file("all_content.css")), h);
    // The pictures the page shows.
    for (std::size_t at = 0; (at = page.find("src=\"", at)) != std::string::npos;) {
        at += 5;
        const std::size_t end = page.find('"', at);
        if (end == std::string::npos) break;
        const std::string src = page.substr(at, end - at);
        if (src.find("..") == std::string::npos && src.find(':') == std::string::npos)
            h = fingerprint(bytes_of(s_.file(disk_name(src))), fingerprint(src, h));
        at = end;
    }
    return h;
}

void Publisher::each_issue(const char* ext, const char* format_name, const std::function<void(const IssueFile&)>& put) {
    const auto& items = s_.issue_list.items();
    local_bar(static_cast<int>(items.size()));
    for (const std::string& key : items) {
        ui_.progress_step(Ui::Bar::Local);
        IssueFile issue;
        issue.file_key = layout::file_key(key);
        // The key comes from the workbook: one that could leave the folder is
        // never used as a file name.
        if (!layout::is_safe_key(issue.file_key)) {
            s_.Add_Error("----", "--", "---", layout::unsafe_key_message(issue.file_key));
            continue;
        }
        layout::IssueKeyParts parts = layout::split_issue_key(key);
        issue.year = std::move(parts.year);
        issue.number = std::move(parts.number);
        ui_.set_status(Format("Вставка закладок в %s%s...", {issue.file_key, ext}));
        ui_.process_events();

        issue.target = s_.file(disk_name(issue.year)) / disk_name(issue.file_key + ext);
        const fs::path bookmarks = s_.file("bookmarks") / disk_name(issue.file_key + ".htm");
        std::error_code ec;
        if (!fs::is_regular_file(issue.target, ec)) {
            s_.Add_Error(issue.year, issue.number, "---",
                         Format("Нет файла %s номера: %s", {format_name, cp1251::path_text(issue.target)}));
            continue;
        }
        std::string html;
        try {
            html = read_file(bookmarks);
        } catch (const FileReadError&) {
            s_.Add_Error(issue.year, issue.number, "---",
                         Format("Нет файла закладок номера: %s", {cp1251::path_text(bookmarks)}));
            continue;
        }
        issue.outline = parse_bookmarks(html);
        // A file that got this outline last time and was not replaced since
        // carries it still.
        issue.inputs = fingerprint(outline_script(issue.outline), fingerprint(ext));
        if (prints_.current(issue.target, issue.inputs)) continue;
        put(issue);
    }
}

void Publisher::issues_pdf() {
    each_issue(".pdf", "PDF", [this](const IssueFile& issue) {
        try {
            // A file that carries this outline already is left as it is.
            const std::string bytes = pdf_with_outline(issue.target, issue.outline);
            if (!file_holds(issue.target, bytes)) write_file_atomic(issue.target, bytes, Sync::Yes);
            prints_.record(issue.target, issue.inputs);
        } catch (const PdfError& e) {
            s_.Add_Error(issue.year, issue.number, "---", Format("Закладки не вставлены: %s", {std::string(e.what())}));
        } catch (const FileWriteError& e) {
            s_.Add_Error(issue.year, issue.number, "---", e.what());
        }
    });
}

void Publisher::page_pdf(const std::string& name, const Outline* archive_outline) {
    local_bar(2);
    const fs::path target = s_.file(name + ".pdf");
    std::error_code ec;
    if (!fs::is_regular_file(s_.file(name + ".htm"), ec)) {
        page_error(Format("Нет файла %s.htm: файл %s.pdf не создан", {name, name}));
        return;
    }
    const std::uint64_t inputs = page_inputs(name, kPdfPageHow, archive_outline);
    if (prints_.current(target, inputs)) {
        ui_.progress_step(Ui::Bar::Local);
        ui_.progress_step(Ui::Bar::Local);
        return;
    }
    fs::path printed;
    if (!print(name, printed, /*tagged=*/true)) return;
    ui_.progress_step(Ui::Bar::Local);
    ui_.set_status(Format("Ссылки и закладки в %s.pdf...", {name}));
    ui_.process_events();
    try {
        write_file_atomic(target, edition_page(printed, fs::absolute(s_.app_folder), archive_outline), Sync::Yes);
        prints_.record(target, inputs);
    } catch (const PdfError& e) {
        page_error(e.what());
    } catch (const FileWriteError& e) {
        page_error(e.what());
    }
    ui_.progress_step(Ui::Bar::Local);
}

void Publisher::issues() {
    each_issue(".djvu", "DjVu", [this](const IssueFile& issue) {
        std::error_code ec;
        TempBeside temp(issue.target);
        if (!temp.valid() || !fs::copy_file(issue.target, temp.path(), fs::copy_options::overwrite_existing, ec)) {
            s_.Add_Error(issue.year, issue.number, "---",
                         Format("Не могу создать временную копию файла %s", {cp1251::path_text(issue.target)}));
            return;
        }
        std::string why;
        if (!set_outline(temp.path(), issue.outline, why)) {
            s_.Add_Error(issue.year, issue.number, "---",
                         Format("Файл DjVu повреждён или не читается, закладки не вставлены: %s (%s)",
                                {cp1251::path_text(issue.target), why}));
            return;
        }
        if (!temp.commit(ec))
            s_.Add_Error(issue.year, issue.number, "---",
                         Format("Не могу заменить файл %s: %s", {cp1251::path_text(issue.target), os_error_text(ec)}));
        else
            prints_.record(issue.target, issue.inputs);
    });
}

Publisher::PageJob Publisher::start_page(const std::string& name, const Outline* archive_outline) {
    PageJob job;
    job.name = name;
    job.target = s_.file(name + ".djvu");
    job.pdf = s_.file(name + ".pdf");
    std::error_code ec;
    job.inputs = page_inputs(name, kDjvuPageHow, archive_outline);
    if (prints_.current(job.target, job.inputs)) {
        for (int i = 0; i < 4; ++i) ui_.progress_step(Ui::Bar::Local);
        return job;
    }

    // 1. The PDF: the one beside the page (not a page of the PDF edition,
    // whose links lead to PDF files), else printed from the page.
    if (!fs::is_regular_file(job.pdf, ec) || is_edition_page(job.pdf)) {
        const fs::path htm = s_.file(name + ".htm");
        if (!fs::is_regular_file(htm, ec)) {
            page_error(Format("Нет ни %s.pdf, ни %s.htm: файл %s.djvu не создан", {name, name, name}));
            return job;
        }
        // The structure tags of a printed PDF are for readers of PDF files;
        // the converter has no use for them, and they make printing slower
        // and the file twice as big.
        if (!print(name, job.pdf, /*tagged=*/false)) return job;
    }
    ui_.progress_step(Ui::Bar::Local);

    // 2. PDF to DjVu, on a file beside the target, while the next page is
    // printed.
    job.temp = std::make_unique<TempBeside>(job.target);
    if (!job.temp->valid()) {
        page_error(Format("Не могу создать временный файл рядом с %s", {cp1251::path_text(job.target)}));
        return job;
    }
    // 200 dpi: a page of text reads the same as at 300 and takes half the
    // work (see kDjvuPageHow). One converter thread per page: a second
    // thread of the converter gains little and costs half again as much;
    // both cores work when one page is converted while the next is printed
    // or converted. Links and the text layer are kept. The metadata are left
    // out: the converter stamps them with the time and a random identifier,
    // and a second run must give the same file. The converter clears a
    // bitmap or two for every page; with the C library's allocator asked for
    // huge pages, that costs a few page faults instead of thousands (a third
    // of its time, measured). A page of a full archive runs to hundreds of
    // pages, which take the converter many minutes on a busy computer: it
    // gets an hour.
    std::vector<std::string> argv = {
        tools_.pdf2djvu.string(), "-q", "-j1", "--dpi=200", "--no-metadata", "-o", job.temp->path().string(),
        job.pdf.string()};
    job.conversion = std::async(std::launch::async, [argv = std::move(argv)] {
        return run_tool(argv, std::chrono::hours(1), {"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"});
    });
    return job;
}

void Publisher::finish_page(PageJob& job, const Outline* archive_outline) {
    if (!job.conversion.valid()) return;
    const std::string& name = job.name;
    ui_.set_status(Format("Преобразование %s.pdf в DjVu...", {name}));
    ui_.process_events();
    // The window stays alive while the converter works.
    while (job.conversion.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) ui_.process_events();
    {
        const ToolResult r = job.conversion.get();
        if (!r.ok()) {
            page_error(Format("Не удалось преобразовать %s в DjVu: %s", {cp1251::path_text(job.pdf), reason(r)}));
            return;
        }
    }
    ui_.progress_step(Ui::Bar::Local);
    const fs::path& temp = job.temp->path();

    // 3. Links to the archive's files made relative to the folder.
    ui_.set_status(Format("Исправление ссылок в %s.djvu...", {name}));
    ui_.process_events();
    {
        const ToolResult ant = run_tool({tools_.djvused.string(), temp.string(), "-e", "output-ant"});
        if (!ant.ok()) {
            page_error(Format("Не удалось прочитать ссылки %s.djvu: %s", {name, reason(ant)}));
            return;
        }
        int changed = 0, joined = 0;
        const std::string fixed =
            join_link_pieces(relative_links(ant.out, fs::absolute(s_.app_folder), &changed), &joined);
        if (changed > 0 || joined > 0) {
            const fs::path script = scratch_.dir() / "links.txt";
            write_file_atomic(script, fixed);
            const ToolResult r = run_tool({tools_.djvused.string(), temp.string(), "-f", script.string(), "-s"});
            if (!r.ok()) {
                page_error(Format("Не удалось записать ссылки %s.djvu: %s", {name, reason(r)}));
                return;
            }
        }
    }
    ui_.progress_step(Ui::Bar::Local);

    // 4. The archive outline.
    if (archive_outline) {
        ui_.set_status(Format("Вставка закладок в %s.djvu...", {name}));
        ui_.process_events();
        std::string why;
        if (!set_outline(temp, *archive_outline, why)) {
            page_error(Format("Не удалось вставить закладки в %s.djvu: %s", {name, why}));
            return;
        }
    }
    ui_.progress_step(Ui::Bar::Local);

    std::error_code ec;
    if (!job.temp->commit(ec))
        page_error(Format("Не могу заменить файл %s: %s", {cp1251::path_text(job.target), os_error_text(ec)}));
    else
        prints_.record(job.target, job.inputs);
}

// Bookmarks files written in the checking format (by check mode in this
// folder, or with "Режим проверки") would put the editors' marks into the
// readers' outlines: the issues are not touched until they are rebuilt.
void refuse_checking_bookmarks(Session& session) {
    std::string names;
    int count = 0;
    for (const std::string& key : session.issue_list.items()) {
        const std::string file_key = layout::file_key(key);
        if (!layout::is_safe_key(file_key)) continue;
        std::string html;
        try {
            html = read_file(session.file("bookmarks") / disk_name(file_key + ".htm"));
        } catch (const FileReadError&) {
            continue;  // reported for its issue by the step itself
        }
        if (!is_checking_format(html)) continue;
        if (++count <= 10) names += (names.empty() ? "" : ", ") + ("bookmarks/" + file_key + ".htm");
    }
    if (count == 0) return;
    if (count > 10) names += Format(" и ещё %d", {count - 10});
    throw StageError("Файлы закладок записаны в формате проверки, в DjVu они не вставлены",
                     names +
                         ": постройте их заново кнопкой \"3. Создать файлы навигации и закладки\" "
                         "(в командной строке: oglavlenie-cli build).");
}

void run_steps(Session& session, const PublishOptions& options, Publisher& publisher) {
    Ui& ui = *session.ui;
    if (options.issues) {
        if (options.pdf)
            publisher.issues_pdf();
        else
            publisher.issues();
        ui.progress_step(Ui::Bar::Global);
        ui.process_events();
    }
    if (!options.pages) return;
    Outline archive_outline;
    bool have_outline = true;
    try {
        archive_outline = parse_bookmarks(read_file(session.file("all_bookmarks.htm")));
    } catch (const FileReadError&) {
        have_outline = false;
        session.Add_Error("----", "--", "---",
                          Format("Нет файла %s: архивные страницы останутся без закладок",
                                 {cp1251::path_text(session.file("all_bookmarks.htm"))}));
    }
    // The archive's search is its search page, where the build wrote one.
    std::error_code ec;
    if (have_outline && fs::is_regular_file(session.file("all_search.htm"), ec))
        for (OutlineItem& item : archive_outline)
            if (item.url == "search.exe") item.url = "all_search.htm";
    const Outline* outline = have_outline ? &archive_outline : nullptr;
    if (options.pdf) {
        for (const char* name : kPages) {
            publisher.page_pdf(name, outline);
            ui.progress_step(Ui::Bar::Global);
            ui.process_events();
        }
        publisher.pages_printed();
        return;
    }
    // The pages are printed one after another, each page's conversion
    // running while the next is printed: two cores at work, and the small
    // page's conversion ends while the big ones still go.
    publisher.local_bar(4 * static_cast<int>(std::size(kPages)));
    std::vector<Publisher::PageJob> jobs;
    for (const char* name : kPages) jobs.push_back(publisher.start_page(name, outline));
    publisher.pages_printed();
    for (Publisher::PageJob& job : jobs) {
        publisher.finish_page(job, outline);
        ui.progress_step(Ui::Bar::Global);
        ui.process_events();
    }
}

}  // namespace

void Publish_DjVu(Session& session, const PublishOptions& options) {
    Ui& ui = *session.ui;
    // Everything is checked before the first file is touched.
    if (options.issues) {
        require_content_book(session);
        refuse_checking_bookmarks(session);
    }
    Tools tools;
    if (options.pdf) {
        // The outlines need no outside program; the pages need the browser.
        if (options.pages) tools.chromium = require(kChromium);
    } else {
        if (options.issues || options.pages) tools.djvused = require(kDjvused);
    }
    if (options.pages && !options.pdf) {
        tools.pdf2djvu = require(kPdf2djvu);
        // The browser only prints a page that has no PDF of its own.
        bool need_browser = false;
        std::error_code ec;
        for (const char* name : kPages) {
            const fs::path own_pdf = session.file(std::string(name) + ".pdf");
            if ((!fs::is_regular_file(own_pdf, ec) || is_edition_page(own_pdf)) &&
                fs::is_regular_file(session.file(std::string(name) + ".htm"), ec))
                need_browser = true;
        }
        if (need_browser) tools.chromium = require(kChromium);
    }

    const int steps = (options.issues ? 1 : 0) + (options.pages ? 3 : 0);
    ui.progress_setup(Ui::Bar::Global, 0, steps);
    Scratch scratch;
    Publisher publisher(session, tools, scratch);
    try {
        run_steps(session, options, publisher);
        publisher.save_fingerprints();
    } catch (const FileWriteError& e) {
        // Only the scratch files are written directly: failing there stops the work.
        throw StageError(e.what());
    }
    ui.set_status("Готово");
    ui.progress_finish(Ui::Bar::Local);
    ui.progress_finish(Ui::Bar::Global);
}

}  // namespace ogl
