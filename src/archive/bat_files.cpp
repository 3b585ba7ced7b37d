/*
 * Builds the text of the four DjVu batch scripts and writes them into the application folder.
 * make_bat_scripts turns the folder and the issue list into line lists, using sed_pattern for the
 * link fix-up and skipping keys that layout::is_safe_key refuses. The scripts chain: !do_all.bat
 * runs !process_one.bat per cumulative page, then !insert_bookmarks.bat, which runs
 * !insert_one.bat per issue.
 */
#include "archive/bat_files.h"

#include "archive/page_parts.h"
#include "common/format.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

// Moving past the inserted text keeps it from being searched again: replacing "/" with "\/" would
// otherwise find the same slash forever.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
}

constexpr const char* kConverterOptions =
    "--dpi=300 --threshold-level=80 --fg-quality=quasilossless --bg-subsample=3 --quality=75 --words "
    "--convert-links --fgbg-sep --fg-colors=256 --fg-image-colors=40 --pages-per-dict=20 --force "
    "--profile=clean300 --ignore-color-profiles";

}  // namespace

bool Is_Path_Safe(std::string_view folder) {
    for (char ch : folder) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == 0x20 || c == 0xA8 || c == 0xB8 || c >= 0xC0) return false;
    }
    return true;
}

bool Is_Path_Safe(const Session& session) { return Is_Path_Safe(archive::folder_text(session)); }

std::string sed_pattern(std::string_view folder) {
    std::string p(folder);
    // The order matters: backslashes become slashes before the slashes are escaped, so the
    // escaping backslashes added last are not turned back into slashes.
    replace_all(p, ":", "|");
    replace_all(p, "\\", "/");
    p = "../file:///" + p;
    replace_all(p, "/", "\\/");
    return p;
}

BatScripts make_bat_scripts(std::string_view folder, const std::vector<std::string>& issue_keys) {
    BatScripts s;
    for (const std::string& item : issue_keys) {
        const std::string key = layout::file_key(item);
        // A key goes into a command line: one that could reach outside the
        // folder or into another command is never written.
        if (!layout::is_safe_key(key)) {
            s.unsafe_keys.push_back(item);
            continue;
        }
        // Each line passes the year folder as %1 and the file key as %2 to !insert_one.bat.
        s.insert_bookmarks.add(Format("@call !insert_one.bat %s %s", {layout::split_issue_key(item).year, key}));
    }

    s.insert_one.add("@echo off");
    s.insert_one.add("echo Inserting bookmarks into %1\\%2.djvu");
    s.insert_one.add("bookmark.exe \"bookmarks\\%2.htm\" \"%1\\%2.djvu\"");
    // bookmark.exe's output is taken from %2.new.djvu: the original is deleted and the new file
    // renamed into its place.
    s.insert_one.add("del \"%1\\%2.djvu\"");
    s.insert_one.add("ren \"%1\\%2.new.djvu\" \"%2.djvu\"");

    s.do_all.add("@call !process_one.bat all_authors");
    s.do_all.add("@call !process_one.bat all_rubriks");
    s.do_all.add("@call !process_one.bat all_content");
    s.do_all.add("@call !insert_bookmarks.bat");

    const std::string a(folder);
    s.process_one.add("@ECHO OFF");
    s.process_one.add("echo Converting PDF to DJVU...");
    // The folder already ends in a separator, so "C:\arch\" and the argument all_content give
    // "C:\arch\all_content.pdf" and the DjVu beside it.
    s.process_one.add("\"pdftodjvu.exe\" " + std::string(kConverterOptions) + " \"" + a + "%1.pdf\" \"" + a +
                      "%1.djvu\"");
    s.process_one.add("echo Extracting links from DJVU...");
    s.process_one.add("djvused.exe \"%1.djvu\" -e output-ant > \"%1.txt\"");
    s.process_one.add("echo Correcting links...");
    // The annotations dumped by djvused carry links holding the folder's absolute address; sed
    // deletes the first such prefix on each line, leaving the links relative.
    s.process_one.add("sed -e \"s/" + sed_pattern(folder) + "//\" \"%1.txt\" > \"%1.temp.txt\"");
    s.process_one.add("echo Inserting links into DJVU...");
    s.process_one.add("djvused.exe \"%1.djvu\" -f \"%1.temp.txt\" -s");
    s.process_one.add("echo Inserting bookmarks into DJVU...");
    s.process_one.add("bookmark.exe all_bookmarks.htm %1.djvu");
    s.process_one.add("del \"%1.djvu\"");
    s.process_one.add("ren \"%1.new.djvu\" \"%1.djvu\"");
    s.process_one.add("echo Deleting temporary files...");
    s.process_one.add("del \"%1.txt\"");
    s.process_one.add("del \"%1.temp.txt\"");
    s.process_one.add("echo %1.djvu is ready.");
    return s;
}

void Create_Bat_Files(Session& session) {
    const std::string folder = archive::folder_text(session);
    // The warning does not stop the build: the scripts are still written with the folder as it is.
    if (!Is_Path_Safe(folder))
        session.ui->warn("Предупреждение о проблемах",
                         "Путь к рабочей папке содержит нежелательные символы - автоматическая конвертация в DJVU "
                         "будет невозможна.\r\n\r\nИмена папок должны быть набраны латиницей и не содержать пробелов");
    const BatScripts s = make_bat_scripts(folder, session.issue_list.items());
    for (const std::string& key : s.unsafe_keys)
        session.Add_Error("----", "--", "---", layout::unsafe_key_message(key));
    // A file that cannot be written ends the build with the file's own error.
    s.insert_bookmarks.save(session.file("!insert_bookmarks.bat"));
    s.insert_one.save(session.file("!insert_one.bat"));
    s.do_all.save(session.file("!do_all.bat"));
    s.process_one.save(session.file("!process_one.bat"));
}

}  // namespace ogl
