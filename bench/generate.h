// Deterministic generator of a synthetic magazine archive for the benchmark:
// issue workbooks (half .xls, half .xlsx) of 16 years x 12 issues, the 1992
// double issue included, and a prepared contents workbook with all ten sheets.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ogl::bench {

struct ArchiveSpec {
    std::uint32_t seed = 20070112;
    int first_year = 1990;
    int last_year = 2005;
    int min_rows = 40;  // rows of an issue, before scaling
    int max_rows = 90;
    int scale = 1;  // rows of every issue multiplied by this
    int authors = 500;
    double fault_rate = 0.01;  // share of rows with a deliberate fault
    // The contents workbook's format. An .xls sheet holds at most 65 536 rows,
    // which the author index of four times the archive outgrows; the engine
    // picks the format by content, so "content.xls" may hold a package.
    bool content_as_xlsx = false;
};

struct Archive {
    std::filesystem::path folder;               // the application folder
    std::vector<std::filesystem::path> issues;  // issue workbooks, in year and issue order
    std::size_t rows = 0;                       // article rows in all issue workbooks
};

// Writes the archive into folder (created when missing): folder/content.xls
// and folder/issues/<year>_<nn>.xls or .xlsx.
Archive generate_archive(const std::filesystem::path& folder, const ArchiveSpec& spec);

}  // namespace ogl::bench
