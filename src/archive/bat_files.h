// The four batch scripts that convert the archive pages to DjVu and put the
// bookmarks into every issue's DjVu file. The program only writes them; the
// user runs "!do_all.bat" from the application folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "session/session.h"

namespace ogl {

// False when the folder text (Windows-1251) holds a space, "Ё", "ё" or a
// letter "А".."я": the converter cannot take such a path.
bool Is_Path_Safe(std::string_view folder);
// The same for the session's application folder.
bool Is_Path_Safe(const Session& session);

struct BatScripts {
    LineList insert_bookmarks;  // "!insert_bookmarks.bat"
    LineList insert_one;        // "!insert_one.bat"
    LineList do_all;            // "!do_all.bat"
    LineList process_one;       // "!process_one.bat"
    // Issue keys left out of "!insert_bookmarks.bat" because they hold
    // characters that could leave the folder or start a command.
    std::vector<std::string> unsafe_keys;
};

// The scripts for an application folder (Windows-1251, ending in a path
// separator) and the items of the issue list.
BatScripts make_bat_scripts(std::string_view folder, const std::vector<std::string>& issue_keys);

// The sed pattern that strips the folder's absolute address from the links:
// "C:\arch\" gives "..\/file:\/\/\/C|\/arch\/".
std::string sed_pattern(std::string_view folder);

// Writes the four scripts into the application folder, warning first through
// the Ui when the folder's path is unsafe, and reporting to the error log
// every issue key left out.
void Create_Bat_Files(Session& session);

}  // namespace ogl
