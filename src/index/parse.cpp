/*
 * Splits the author lists and rubric paths of article rows into index entries and classifies the
 * summarised rubrics, working only on the tables of one IndexRun. Both splits first rewrite every
 * separator as '@' with mark and then cut at '@' with cut_at_markers, so a '@' already present in
 * the text also cuts it. Index_Rubriks looks each part up in the synonyms. Rubrik_Display_Type
 * reads rubriks_summary, rubriks_index and articles together, so these tables must already match
 * the sorted sheets.
 */
#include "index/parse.h"

#include <array>

#include "common/cp1251.h"
#include "common/integers.h"
#include "workbook/layout.h"

namespace ogl {

namespace {

constexpr char kMarker = '@';

// Cuts a text at every marker. Every part counts, empty ones included.
std::vector<std::string> cut_at_markers(std::string_view text) {
    // Example: "a@@b" gives "a", "" and "b"; an empty text gives one empty part.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(kMarker, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Replaces every non-overlapping occurrence of sep, left to right, by the
// marker; with ignore_case, letters of sep match either case.
std::string mark(std::string_view text, std::string_view sep, bool ignore_case) {
    std::string out;
    out.reserve(text.size());
    // An empty separator would match everywhere, so the text is returned unmarked.
    if (sep.empty()) return out.append(text);
    // Most places fail on the first letter: it is compared in both cases
    // before the rest of the separator is.
    const auto first = static_cast<unsigned char>(sep[0]);
    const unsigned char first_upper = ignore_case ? cp1251::upper(first) : first;
    const unsigned char first_lower = ignore_case ? cp1251::lower(first) : first;
    std::size_t i = 0;
    std::size_t run = 0;  // the text since the last separator, copied in one piece
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The length test keeps the comparison inside the text; a match is skipped whole, so "aaa"
        // with separator "aa" marks only the first two letters.
        bool hit = (c == first || c == first_upper || c == first_lower) && i + sep.size() <= text.size();
        for (std::size_t k = 1; hit && k < sep.size(); ++k) {
            const unsigned char a = static_cast<unsigned char>(text[i + k]);
            const unsigned char b = static_cast<unsigned char>(sep[k]);
            // With ignore_case the rest is compared after cp1251::upper on both sides, so " И "
            // cuts as well as " и ".
            hit = ignore_case ? cp1251::upper(a) == cp1251::upper(b) : a == b;
        }
        if (hit) {
            out.append(text.substr(run, i - run));
            out += kMarker;
            i += sep.size();
            run = i;
        } else {
            ++i;
        }
    }
    out.append(text.substr(run));
    return out;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Author lists of abstracts, inserts and covers are not indexed.
bool skipped_rubric(std::string_view path) {
    return contains(path, "Рефераты") || contains(path, "Вкладк") || contains(path, "Обложк");
}

// Parts that name an academy, a state body or a Ukrainian institution.
bool institution(std::string_view part) {
    return contains(part, "кадемии") || contains(part, "осударствен") || contains(part, "Украины");
}

bool name_char(unsigned char c) { return c == 32 || c == 39 || c == 45 || c == 46 || c == 168 || c == 184 || c >= 192; }
bool surname_char(unsigned char c) { return c == 39 || c == 45 || c == 168 || (c >= 192 && c <= 223); }

}  // namespace

bool Index_Authors(IndexRun& run, std::string_view rubric_path, std::string_view authors, int row) {
    if (authors.empty()) return true;
    if (skipped_rubric(rubric_path)) return true;
    // " и " is marked first, then ", "; example: "И. ИВАНОВ и П. ПЕТРОВ, С. СИДОРОВ" becomes three
    // parts.
    const std::string marked = mark(mark(authors, " и ", true), ", ", false);
    bool all_good = true;
    for (std::string& part : cut_at_markers(marked)) {
        // Empty parts come from separators at either end or side by side, and are dropped here.
        if (part.empty()) continue;
        const unsigned char first = static_cast<unsigned char>(part[0]);
        // A part whose first character upper-casing changes, or that names an institution, is
        // neither checked nor indexed.
        if (cp1251::upper(first) != first || institution(part)) continue;
        if (!Check_Author_Name(part)) all_good = false;
        // A part that fails the check is still indexed; the failure only sets the answer.
        run.authors_index.push_back(index_element{std::move(part), row});
    }
    return all_good;
}

bool Check_Author_Name(std::string_view name) {
    for (char ch : name)
        if (!name_char(static_cast<unsigned char>(ch))) return false;
    // Example: "И. ИВАНОВ" passes with surname "ИВАНОВ"; "И. Иванов" fails on its small letters,
    // and "ИВАНОВ И." fails because its last word "И." is under three characters.
    const std::string surname = Last_Word(name);
    if (surname.size() < 3) return false;
    for (char ch : surname)
        if (!surname_char(static_cast<unsigned char>(ch))) return false;
    return true;
}

std::string Last_Word(std::string_view text) {
    const std::size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos) return std::string(text);
    return std::string(text.substr(blank + 1));
}

void Index_Rubriks(IndexRun& run, std::string_view rubric_path, int row) {
    if (rubric_path.empty()) return;
    // Example: with separator " | ", "A | B | C" gives entries for A, B and C with parent paths
    // "", "A" and "A | B"; only the entry's own part goes through Find_Sinonim.
    const std::vector<std::string> parts = cut_at_markers(mark(rubric_path, layout::kPathSeparator, false));
    for (std::size_t j = 0; j < parts.size(); ++j)
        run.rubriks_index.push_back(
            rubr_index_element{Find_Sinonim(run, parts[j]), row, Join_Parts(parts, static_cast<int>(j))});
}

std::string Join_Parts(const std::vector<std::string>& parts, int k) {
    std::string out;
    for (int j = 0; j < k && j < static_cast<int>(parts.size()); ++j) {
        const std::string& part = parts[static_cast<std::size_t>(j)];
        if (out.empty()) {
            out = part;
        } else {
            out += layout::kPathSeparator;
            out += part;
        }
    }
    return out;
}

std::string Find_Sinonim(const IndexRun& run, std::string_view name) {
    if (name.empty()) return {};
    for (std::size_t i = 1; i < run.sinonims.size(); ++i)
        if (run.sinonims[i].alias == name) return run.sinonims[i].canonical;
    return std::string(name);
}

int Find_Rubrik_Type(const IndexRun& run, int default_type, std::string_view name) {
    if (name.empty()) return 0;
    for (std::size_t i = 1; i < run.rubriks_types.size(); ++i)
        if (run.rubriks_types[i].rubric == name) return run.rubriks_types[i].is_table;
    return default_type;
}

int Rubrik_Display_Type(const IndexRun& run, int k, std::string_view name) {
    constexpr int kYears = layout::kLastYear - layout::kFirstYear + 1;
    constexpr int kNumbers = layout::kLastNumber - layout::kFirstNumber + 1;
    // One flag per year and issue number of the archive span, so an issue with several rows of the
    // rubric counts once.
    std::array<std::array<bool, kNumbers>, kYears> marked{};
    std::array<int, kYears> per_year{};

    const rubriks_element& entry = run.rubriks_summary.at(static_cast<std::size_t>(k));
    const int last = entry.first_row + entry.row_count - 1;
    bool table = false;
    // first_row and row_count come from the sorted "Рубрики", so rubriks_index must mirror that
    // sheet for the rows to reach their articles.
    for (int i = entry.first_row; i <= last && !table; ++i) {
        // Rows outside the tables (a sheet edited by hand) count for nothing.
        if (i < 1 || i >= static_cast<int>(run.rubriks_index.size())) continue;
        const int c = run.rubriks_index[static_cast<std::size_t>(i)].content_row;
        if (c < 1 || c >= static_cast<int>(run.articles.size())) continue;
        const TMyContent& article = run.articles[static_cast<std::size_t>(c)];
        constexpr IntegerRules kRules{.sign = true, .leading_spaces = false, .max_digits = 9};
        const auto y = parse_int(article.year, kRules), n = parse_int(article.number, kRules);
        // If either value fails to parse, both become 0 and the row is judged by the span check
        // like any other.
        const int year = y && n ? *y : 0, number = y && n ? *n : 0;
        if (year < layout::kFirstYear || year > layout::kLastYear || number < layout::kFirstNumber ||
            number > layout::kLastNumber)
            continue;
        bool& seen = marked[static_cast<std::size_t>(year - layout::kFirstYear)]
                           [static_cast<std::size_t>(number - layout::kFirstNumber)];
        if (seen) continue;
        seen = true;
        // More than five distinct issues in one year make a table.
        if (++per_year[static_cast<std::size_t>(year - layout::kFirstYear)] >= 6) table = true;
    }
    // A rubric listed in "Типы рубрик" takes its listed type; the counted result is only the
    // default.
    return Find_Rubrik_Type(run, table ? 1 : 0, name);
}

int Find_Rubrik_Group(const std::vector<rubriks_group_element>& groups, std::string_view name) {
    // Element 0, "Другие рубрики", holds no members and is skipped, so 0 means that no group
    // matched.
    for (std::size_t g = 1; g < groups.size(); ++g)
        if (groups[g].has_member(name)) return static_cast<int>(g);
    return 0;
}

int Find_Rubrik_Group(const IndexRun& run, std::string_view name) {
    return run.rubriks_groups ? Find_Rubrik_Group(*run.rubriks_groups, name) : 0;
}

}  // namespace ogl
