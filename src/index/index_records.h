// The records of the index build, each mirroring one row of a sheet of the
// contents workbook: "Авторы", "Рубрики", "Синонимы", "Типы рубрик",
// "Авторы (свод)", "Рубрики (свод)" and "Триплеты". The archive pages read
// the summary sheets into the same records.
#pragma once

#include <string>

namespace ogl {

// A row of "Авторы": one author name and the row of "Содержание" it came from.
struct index_element {
    std::string author;
    int content_row = 0;
};

// A row of "Рубрики": one part of a rubric path (after synonym replacement),
// its row of "Содержание" and the parts before it as written.
struct rubr_index_element {
    std::string rubric;
    int content_row = 0;
    std::string parent_path;
};

// A row of "Синонимы".
struct sinonims_element {
    std::string alias;
    std::string canonical;
};

// A row of "Типы рубрик"; is_table is 1 when column B is exactly "таблица".
struct rubriks_type_element {
    std::string rubric;
    int is_table = 0;
};

// A row of "Авторы (свод)": a run of one author name in the sorted "Авторы".
struct authors_element {
    std::string author;
    int first_row = 0;
    int row_count = 0;
    std::string triplet;
    std::string surname;
};

// A row of "Рубрики (свод)": a run of one rubric name in the sorted "Рубрики".
struct rubriks_element {
    std::string rubric;
    int first_row = 0;
    int row_count = 0;
    int rubric_type = 0;  // 1 table by years and issues, 0 list of articles
    int group = 0;        // 0 "Другие рубрики", n the n-th column of "Группы рубрик"
    int sheet_row = 0;    // set by the rubricator: the entry's own row
};

// A row of "Триплеты": a run of one triplet in the sorted "Авторы (свод)".
struct triplets_element {
    std::string triplet;
    int first_row = 0;
    int row_count = 0;
    std::string letter;
    int nav_column = 0;  // set by the author index page
};

}  // namespace ogl
