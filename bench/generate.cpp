/*
 * Writes a seeded, repeatable synthetic archive: a contents workbook with its sheets laid out,
 * then one issue workbook per month of each year in the spec, filled with random article rows.
 * Every random value comes from one mt19937 drawn in a fixed order, so the same spec gives the
 * same files. The small helpers build names, titles and rubric paths from the word tables, and
 * add_text_row puts a row of texts into a sheet. Issue workbooks alternate between the two
 * formats, and the returned Archive lists them with their total row count.
 */
#include "generate.h"

#include <random>

#include "common/format.h"
#include "spreadsheet/book.h"
#include "workbook/layout.h"

namespace ogl::bench {
namespace {

const char* const kInitials = "АБВГДЕЖЗИКЛМНОПРСТУФХЭЮЯ";

// An author's surname is one root followed by one ending, drawn independently, so any root may
// meet any ending.
const char* const kSurnameRoots[] = {
    "ПЕТР",   "ИВАН",   "СИДОР",  "КУЗНЕЦ",    "СМИРН",    "ПОПОВ",     "ВАСИЛЬ", "СОКОЛ",  "МИХАЙЛ", "НОВИК",
    "ФЕДОР",  "МОРОЗ",  "ВОЛК",   "АЛЕКСЕ",    "ЛЕБЕД",    "СЕМЕН",     "ЕГОР",   "ПАВЛ",   "КОЗЛ",   "СТЕПАН",
    "НИКОЛА", "ОРЛ",    "АНДРЕ",  "МАКАР",     "ЗАХАР",    "ЗАЙЦ",      "СОЛОВЬ", "БОРИС",  "ЯКОВЛ",  "ГРИГОРЬ",
    "РОМАН",  "ВОРОБЬ", "СЕРГЕ",  "КУЗЬМИН",   "ФРОЛ",     "АЛЕКСАНДР", "ДМИТРИ", "КОРОЛ",  "ГУСЕВ",  "КИСЕЛ",
    "ИЛЬИН",  "МАКСИМ", "ПОЛЯК",  "СОРОКИН",   "ВИНОГРАД", "КОВАЛ",     "БЕЛОВ",  "МЕДВЕД", "АНТОН",  "ТАРАС",
    "ЖУК",    "ЁЛКИН",  "ЩЕРБАК", "ЭЙДЕЛЬМАН", "ЮДИН",     "ЯСТРЕБ",    "ЦВЕТК",  "ЧЕРН",   "ШУБИН",  "ХАРИТОН"};
const char* const kSurnameEnds[] = {"ОВ", "ЕВ", "ИН", "СКИЙ", "ЕНКО", "ИЧ", "ЫХ", "ЯН", "УК"};

const char* const kTopRubriks[] = {
    "Наука",   "Техника", "Садоводство", "Рефераты",           "Здоровье", "История", "Литература",
    "Природа", "Спорт",   "Искусство",   "Маленькие хитрости", "Вкладки",  "Обложка", "Экономика"};
const char* const kSubRubriks[] = {
    "Физика",      "Химия",   "Биология", "Астрономия",  "Медицина",  "Оптика",           "Садоводу — на заметку",
    "Изобретения", "Новости", "Интервью", "Путешествия", "Кроссворд", "Письма читателей", "Обзор"};
const char* const kWords[] = {
    "новые",   "открытия", "в",           "мире",     "звёзд",  "тайны", "океана",  "как",     "вырастить",   "урожай",
    "история", "одного",   "изобретения", "о",        "пользе", "чая",   "загадки", "древних", "цивилизаций", "сад",
    "и",       "огород",   "энергия",     "будущего", "лазер",  "робот", "климат",  "вулкан",  "Луна"};

// Draws a uniform index in [0, n-1]; callers pass std::size of a non-empty array, so n is at least
// 1.
std::string pick(std::mt19937& rng, const char* const* list, std::size_t n) {
    return list[std::uniform_int_distribution<std::size_t>(0, n - 1)(rng)];
}

// Takes the char at a uniform position of kInitials and appends a dot.
std::string initial(std::mt19937& rng) {
    const std::string all(kInitials);
    return std::string(1, all[std::uniform_int_distribution<std::size_t>(0, all.size() - 1)(rng)]) + ".";
}

// Each name is two initials and a surname, separated by spaces; draws are independent, so the list
// may hold repeated names.
std::vector<std::string> make_authors(std::mt19937& rng, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string name = initial(rng) + " " + initial(rng) + " " +
                           pick(rng, kSurnameRoots, std::size(kSurnameRoots)) +
                           pick(rng, kSurnameEnds, std::size(kSurnameEnds));
        out.push_back(std::move(name));
    }
    return out;
}

std::string title(std::mt19937& rng) {
    // With at least two words, t is never empty, so t[0] below is always valid.
    const int words = std::uniform_int_distribution<int>(2, 7)(rng);
    std::string t;
    for (int i = 0; i < words; ++i) {
        if (i) t += ' ';
        t += pick(rng, kWords, std::size(kWords));
    }
    // Only the first byte changes: one at or above 224 is lowered by 32 (230 becomes 198), and any
    // smaller byte stays as it is.
    t[0] = static_cast<char>(static_cast<unsigned char>(t[0]) >= 224 ? static_cast<unsigned char>(t[0]) - 32
                                                                     : static_cast<unsigned char>(t[0]));
    return t;
}

// Depth 0 gives a bare top rubric; depth 2 gives, for example, "Наука | Физика | Обзор".
// Sub-rubrics may repeat within one path.
std::string rubric_path(std::mt19937& rng) {
    std::string path = pick(rng, kTopRubriks, std::size(kTopRubriks));
    const int depth = std::uniform_int_distribution<int>(0, 2)(rng);
    for (int i = 0; i < depth; ++i) path += std::string(" | ") + pick(rng, kSubRubriks, std::size(kSubRubriks));
    return path;
}

// Text c goes to column c + 1. An empty text writes nothing, so its cell stays unset; the
// missing-responsible fault depends on this.
void add_text_row(sheet::Sheet& s, int row, const std::vector<std::string>& texts) {
    for (std::size_t c = 0; c < texts.size(); ++c)
        if (!texts[c].empty()) s.set_value(row, static_cast<int>(c + 1), wb::Value::text(texts[c]));
}

// Only the lookup sheets and the contents header get data here; the other sheets are created
// empty. No random draws are made, so the rng sequence does not depend on this call.
void write_contents_book(const std::filesystem::path& path, bool as_xlsx) {
    sheet::Book book;
    auto& contents = book.add_sheet(layout::kContents);
    add_text_row(contents, 1, {"Рубрика", "Автор", "Название", "Стр.", "Связь", "Номер", "Год", "Ответственный"});
    for (const char* name :
         {layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary, layout::kRubriksSummary, layout::kTriplets})
        book.add_sheet(name);
    auto& types = book.add_sheet(layout::kRubriksTypes);
    add_text_row(types, 1, {"Вкладки", "таблица"});
    add_text_row(types, 2, {"Обложка", "таблица"});
    add_text_row(types, 3, {"Кроссворд", "таблица"});
    auto& sinonims = book.add_sheet(layout::kSinonims);
    add_text_row(sinonims, 1, {"Обзор", "Обзоры"});
    add_text_row(sinonims, 2, {"Новости", "Новости науки"});
    auto& composite = book.add_sheet(layout::kCompositeRubriks);
    add_text_row(composite, 1, {"Маленькие хитрости"});
    add_text_row(composite, 2, {"Рефераты"});
    add_text_row(composite, 3, {"Письма читателей"});
    auto& groups = book.add_sheet(layout::kRubriksGroups);
    // Each inner vector is one column of the groups sheet. Its first entry is the group's title in
    // row 1, and the members follow below it.
    const std::vector<std::vector<std::string>> columns = {
        {"Наука", "Наука", "Физика", "Химия", "Биология", "Астрономия", "Оптика"},
        {"Техника", "Техника", "Изобретения", "Экономика"},
        {"Дом и сад", "Садоводство", "Садоводу — на заметку", "Маленькие хитрости"},
        {"Люди и события", "История", "Интервью", "Путешествия", "Спорт"},
        {"Для читателя", "Литература", "Искусство", "Кроссворд", "Письма читателей"}};
    for (std::size_t c = 0; c < columns.size(); ++c)
        for (std::size_t r = 0; r < columns[c].size(); ++r)
            groups.set_value(static_cast<int>(r + 1), static_cast<int>(c + 1), wb::Value::text(columns[c][r]));
    // The format follows the flag, not the file's extension, so "content.xls" can be written as a
    // package.
    book.save_as(path, as_xlsx ? sheet::FileFormat::Xlsx : sheet::FileFormat::Xls);
}

}  // namespace

Archive generate_archive(const std::filesystem::path& folder, const ArchiveSpec& spec) {
    // Adding, removing or reordering any draw below shifts every later value and changes the whole
    // archive for the same seed.
    std::mt19937 rng(spec.seed);
    Archive archive;
    archive.folder = folder;
    std::filesystem::create_directories(folder / "issues");
    std::filesystem::create_directories(folder / "bookmarks");
    write_contents_book(folder / "content.xls", spec.content_as_xlsx);

    const std::vector<std::string> authors = make_authors(rng, spec.authors);
    // The responsible person is picked by (year + number) mod 3. For 1995 issue 5, 2000 mod 3 = 2
    // gives the third entry.
    const std::vector<std::string> responsible = {"Л. Н. Орлова", "В. И. Комаров", "Е. А. Фомина"};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int file_index = 0;
    for (int year = spec.first_year; year <= spec.last_year; ++year) {
        for (int number = 1; number <= 12; ++number) {
            if (year == 1992 && number == 6) continue;  // the double issue 5-6 is stored as 05
            // A draw of 60 at scale 2 gives 120 article rows.
            const int rows = spec.scale * std::uniform_int_distribution<int>(spec.min_rows, spec.max_rows)(rng);
            sheet::Book book;
            auto& s = book.add_sheet(layout::kContents);
            add_text_row(s, 1, {"Рубрика", "Автор", "Название", "Стр.", "Связь", "Номер", "Год", "Ответственный"});
            // Zero-pads the issue number: 5 becomes "05", 12 stays "12".
            const std::string num = Format("%s%d", {number < 10 ? "0" : "", number});
            const std::string yr = std::to_string(year);
            const std::string resp = responsible[static_cast<std::size_t>(year + number) % responsible.size()];
            int link = 0;
            int open_main = 0;
            for (int r = 0; r < rows; ++r) {
                std::vector<std::string> row(8);
                row[0] = rubric_path(rng);
                // Two of the eleven values 0..10 give two authors, about 18% of rows. The joiner
                // is ", " or " и ", chosen at even odds.
                const int n_auth = std::uniform_int_distribution<int>(0, 10)(rng) < 2 ? 2 : 1;
                row[1] = authors[std::uniform_int_distribution<std::size_t>(0, authors.size() - 1)(rng)];
                if (n_auth == 2)
                    row[1] += (unit(rng) < 0.5 ? ", " : " и ") +
                              authors[std::uniform_int_distribution<std::size_t>(0, authors.size() - 1)(rng)];
                row[2] = title(rng);
                // Pages rise with the row index over 1..190: with 60 rows, row 0 gets 1 and row 59
                // gets 1 + 11210/60 = 187. The max guard only protects the division.
                row[3] = std::to_string(1 + (r * 190) / std::max(1, rows));
                // Link marks: a main article now and then, its pieces a few rows on.
                if (open_main == 0 && unit(rng) < 0.08) {
                    ++link;
                    row[4] = "а" + std::to_string(link);
                    open_main = std::uniform_int_distribution<int>(1, 2)(rng);
                } else if (open_main > 0 && unit(rng) < 0.5) {
                    row[4] = "д" + std::to_string(link);
                    --open_main;
                }
                row[5] = num;
                row[6] = yr;
                row[7] = resp;
                // Faults are applied after the normal values, so each one overwrites a single
                // field of a row that is otherwise well formed.
                if (unit(rng) < spec.fault_rate) {
                    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
                        case 0: row[3] = "2l0"; break;                            // page that does not parse
                        case 1: row[1] = "петров а. б."; break;                   // author name in lower case
                        case 2: row[7].clear(); break;                            // missing responsible
                        case 3: row[4] = "д" + std::to_string(link + 50); break;  // piece without main
                        case 4: row[3] = "250"; break;                            // page out of range
                    }
                }
                add_text_row(s, r + 2, row);
            }
            // Counts article rows only; the header row of each issue is excluded.
            archive.rows += static_cast<std::size_t>(rows);
            // Alternates formats starting with .xls: file indices 0, 2, 4… are .xls and 1, 3, 5…
            // are .xlsx.
            const bool xls = (file_index++ % 2) == 0;
            const auto path = folder / "issues" / (layout::issue_key(year, number) + (xls ? ".xls" : ".xlsx"));
            book.save_as(path, xls ? sheet::FileFormat::Xls : sheet::FileFormat::Xlsx);
            // Appended inside the year-then-number loops, so the list keeps that order and leaves
            // out June 1992.
            archive.issues.push_back(path);
        }
    }
    return archive;
}

}  // namespace ogl::bench
