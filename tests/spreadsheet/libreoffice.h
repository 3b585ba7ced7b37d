// LibreOffice headless as a second reader of the engine's files: the tests
// that use it are skipped where it is not installed.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ogl::test {

inline bool libreoffice_installed() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Converts the files into out_dir with the filter ("xlsx", "xls:MS Excel 97"),
// with a profile of its own removed afterwards; true when LibreOffice
// succeeded.
inline bool libreoffice_convert(const std::vector<std::filesystem::path>& files, const std::filesystem::path& out_dir,
                                const std::string& filter) {
    std::filesystem::create_directories(out_dir);
    const std::filesystem::path profile = "/tmp/lo-profile-ogl-test-" + std::to_string(getpid());
    std::string cmd = "timeout 120 soffice -env:UserInstallation=file://" + profile.string() +
                      " --headless --convert-to '" + filter + "' --outdir '" + out_dir.string() + "'";
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    cmd += " >/dev/null 2>&1";
    const bool done = std::system(cmd.c_str()) == 0;
    std::error_code ec;
    std::filesystem::remove_all(profile, ec);
    return done;
}

}  // namespace ogl::test
