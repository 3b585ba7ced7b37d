// A fresh, empty folder for one test, removed with everything in it when the
// test ends. With a leaf name the folder is made under that name inside the
// fresh one (for code that cares what its folder is called).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ogl::test {

class TempFolder {
public:
    explicit TempFolder(const std::string& leaf = {}) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ogl-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
        path_ = leaf.empty() ? root_ : root_ / leaf;
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // A copy of a file in the folder, under its own name.
    std::filesystem::path copy_of(const std::filesystem::path& from) const {
        const std::filesystem::path to = path_ / from.filename();
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }

private:
    std::filesystem::path root_;
    std::filesystem::path path_;
};

}  // namespace ogl::test
