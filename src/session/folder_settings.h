// What the window remembers for an archive folder, in the folder itself
// (".oglavlenie/edition"), so that every editor of a shared folder sees the
// same: the edition the pages link and publishing makes, DjVu or PDF.
#pragma once

#include <filesystem>

#include "workbook/layout.h"

namespace ogl {

// The edition chosen last for the folder; DjVu when none was.
layout::IssueFiles remembered_edition(const std::filesystem::path& app_folder);
// Remembers the choice; a folder that cannot be written keeps the old one.
void remember_edition(const std::filesystem::path& app_folder, layout::IssueFiles files);

}  // namespace ogl
