// What the PDF part of the program (the module oglavlenie-pdf.so, with
// libqpdf) offers to the rest: the functions of pdf.h, each reporting its
// failure in `error` instead of throwing across the module's border.
//
// libqpdf and the cryptography libraries it brings take some ten
// milliseconds of every start of a program to load, more than reading a
// workbook; only publishing with PDF files needs them, so they are loaded
// with the module at the first use (pdf.cpp), never at the start.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "publish/outline.h"

namespace ogl::publish {

// Changed whenever the table changes: a module of another build is refused.
constexpr int kPdfModuleVersion = 1;

struct PdfModule {
    int version;
    bool (*with_outline)(const std::filesystem::path& pdf, const Outline& outline, std::string& out,
                         std::string& error);
    // `folder_url`: the file: URL of the archive folder with a "/" after it.
    bool (*edition_page)(const std::filesystem::path& printed, const std::string& folder_url, const Outline* outline,
                         std::string& out, std::string& error);
    bool (*is_edition_page)(const std::filesystem::path& pdf);
    bool (*outline)(const std::filesystem::path& pdf, Outline& out, std::string& error);
    bool (*links)(const std::filesystem::path& pdf, std::vector<std::string>& out, std::string& error);
};

}  // namespace ogl::publish

// The module's one entry point.
extern "C" const ogl::publish::PdfModule* ogl_pdf_module();
