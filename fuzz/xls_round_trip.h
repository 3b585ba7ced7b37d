// What the .xls targets check of a book the reader accepted: the writer saves
// it (or refuses what .xls cannot hold) and the reader reads that file back.
#pragma once

#include <cstdlib>
#include <string>

#include "spreadsheet/book.h"
#include "spreadsheet/xls/xls.h"

inline void check_xls_round_trip(ogl::sheet::Book& book) {
    namespace xls = ogl::sheet::xls;
    std::string saved;
    try {
        saved = xls::save(book);
    } catch (const ogl::wb::SheetError&) {
        return;  // something .xls cannot hold (a cell past column 256...)
    }
    ogl::sheet::Book again("", ogl::sheet::FileFormat::Xls);
    try {
        xls::load(again, saved);
    } catch (const ogl::wb::SheetError&) {
        std::abort();  // the engine cannot read its own file
    }
}
