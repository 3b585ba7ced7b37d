/*
 * Stores the chosen edition as one line in ".oglavlenie/edition" under the application folder and
 * reads it back; a file that cannot be read means DjVu.
 */
#include "session/folder_settings.h"

#include "common/lines.h"

namespace ogl {

namespace {

std::filesystem::path edition_file(const std::filesystem::path& app_folder) {
    return app_folder / ".oglavlenie" / "edition";
}

}  // namespace

layout::IssueFiles remembered_edition(const std::filesystem::path& app_folder) {
    try {
        // Only a file whose text starts with "pdf" selects PDF; any other content, an empty file
        // included, means DjVu.
        return read_file(edition_file(app_folder)).rfind("pdf", 0) == 0 ? layout::IssueFiles::Pdf
                                                                        : layout::IssueFiles::Djvu;
    } catch (const FileReadError&) {
        return layout::IssueFiles::Djvu;
    }
}

void remember_edition(const std::filesystem::path& app_folder, layout::IssueFiles files) {
    std::error_code ec;
    // The error code keeps a failure to make the folder from throwing; the write below is still
    // attempted, and its FileWriteError is swallowed.
    std::filesystem::create_directories(edition_file(app_folder).parent_path(), ec);
    try {
        LineList line;
        line.add(files == layout::IssueFiles::Pdf ? "pdf" : "djvu");
        line.save(edition_file(app_folder));
    } catch (const FileWriteError&) {
    }
}

}  // namespace ogl
