// Zip packages in memory, for the .xlsx format: reading parts with bounds on
// their size, and writing a new package that copies untouched parts from the
// original one without recompressing them.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/book.h"
#include "spreadsheet/xlsx/limits.h"

struct zip;
struct zip_source;

namespace ogl::sheet::xlsx {

class ZipIn {
public:
    // Opens a package held in bytes (kept alive by the shared pointer);
    // throws SheetError when it is not a readable zip.
    explicit ZipIn(std::shared_ptr<const std::string> bytes);
    ~ZipIn();
    ZipIn(const ZipIn&) = delete;
    ZipIn& operator=(const ZipIn&) = delete;

    // Entry names in the package's order.
    const std::vector<std::string>& names() const { return names_; }
    // Index of a part by name (case-insensitive, as part names are); -1 if absent.
    std::int64_t find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) >= 0; }
    // The uncompressed bytes of a part; throws SheetError naming the part when
    // it is missing, too large or damaged.
    std::string read(const std::string& name) const;
    std::string read(std::int64_t index) const;

    zip* handle() const { return za_; }

private:
    std::string inflate_whole(std::int64_t index, std::uint64_t packed_size, std::uint64_t size,
                              std::uint32_t crc) const;
    std::shared_ptr<const std::string> bytes_;
    zip* za_ = nullptr;
    std::vector<std::string> names_;
};

class ZipOut {
public:
    ZipOut();
    ~ZipOut();
    ZipOut(const ZipOut&) = delete;
    ZipOut& operator=(const ZipOut&) = delete;

    // Adds a part with these bytes (deflated).
    void add(const std::string& name, std::string bytes);
    // Copies a part of another package as it is (its compressed bytes).
    void copy(const ZipIn& from, std::int64_t index, const std::string& name);
    // Finishes the package and returns its bytes.
    std::string finish();

private:
    void set_time(std::int64_t index);
    zip_source* buffer_ = nullptr;
    zip* za_ = nullptr;
    std::deque<std::string> data_;  // bytes of added parts, alive until finish()
};

}  // namespace ogl::sheet::xlsx
