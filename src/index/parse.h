// The parsing steps of the index build: splitting an article's author list
// and rubric path into index entries, checking author names, and classifying
// a summarised rubric (display type, group).
//
// They work on the tables of one run (IndexRun) and never touch the
// workbook. Texts are Windows-1251 bytes; comparisons are exact unless said.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "index/index_records.h"
#include "session/records.h"

namespace ogl {

// The tables of one index build. Each is used from position 1 on; position 0
// is an empty entry, so that where a table mirrors a sheet, position p holds
// sheet row p. Appending is push_back.
struct IndexRun {
    std::vector<rubriks_type_element> rubriks_types = std::vector<rubriks_type_element>(1);
    std::vector<sinonims_element> sinonims = std::vector<sinonims_element>(1);
    std::vector<TMyContent> articles = std::vector<TMyContent>(1);
    std::vector<index_element> authors_index = std::vector<index_element>(1);
    std::vector<rubr_index_element> rubriks_index = std::vector<rubr_index_element>(1);
    std::vector<authors_element> authors_summary = std::vector<authors_element>(1);
    std::vector<rubriks_element> rubriks_summary = std::vector<rubriks_element>(1);
    std::vector<triplets_element> triplets = std::vector<triplets_element>(1);
    // The rubric groups of the session (element 0 "Другие рубрики"); none when null.
    const std::vector<rubriks_group_element>* rubriks_groups = nullptr;
};

// Indexes the authors of one article row: cuts the author list at " и "
// (either letter case) and ", ", keeps the parts that start with a character
// unchanged by upper-casing and name no institution, appends each kept part
// with the row to authors_index. Rows whose rubric path holds "Рефераты",
// "Вкладк" or "Обложк" are skipped. Answers whether every kept part passed
// Check_Author_Name (also when nothing was kept).
bool Index_Authors(IndexRun& run, std::string_view rubric_path, std::string_view authors, int row);

// Whether an author name is well-formed: only blanks, apostrophes, hyphens,
// full stops and Cyrillic letters; a surname (Last_Word) of at least three
// characters, all capitals, apostrophes or hyphens.
bool Check_Author_Name(std::string_view name);

// The characters after the last blank; the text itself when it has none.
std::string Last_Word(std::string_view text);

// Indexes the rubric path of one article row: one entry per part (empty parts
// included) with the synonym of the part and the parts before it as written.
void Index_Rubriks(IndexRun& run, std::string_view rubric_path, int row);

// The first k parts joined by " | "; an empty result takes the next part alone.
std::string Join_Parts(const std::vector<std::string>& parts, int k);

// The canonical name of the first "Синонимы" entry whose alias equals name;
// name itself when none does (an empty name stays empty).
std::string Find_Sinonim(const IndexRun& run, std::string_view name);

// The is_table of the first "Типы рубрик" entry whose rubric equals name;
// default_type when none does; 0 for an empty name.
int Find_Rubrik_Type(const IndexRun& run, int default_type, std::string_view name);

// The display type of rubriks_summary entry k, classified under name: a
// listed rubric as "Типы рубрик" says, otherwise 1 when its rows cover six or
// more distinct issues of one year of the archive span, else 0.
int Rubrik_Display_Type(const IndexRun& run, int k, std::string_view name);

// The number of the first group (1, 2, ...) whose members hold name, ignoring
// letter case; 0 when none does.
int Find_Rubrik_Group(const std::vector<rubriks_group_element>& groups, std::string_view name);
int Find_Rubrik_Group(const IndexRun& run, std::string_view name);

}  // namespace ogl
