#include <gtest/gtest.h>

#include <map>

#include "archive/all_authors.h"
#include "archive/all_bookmarks.h"
#include "archive/all_content.h"
#include "archive/all_rubriks.h"
#include "archive/all_search.h"
#include "archive/bat_files.h"
#include "archive/global_content.h"
#include "fixture.h"
#include "index/reference_lists.h"
#include "issue/volume_page.h"

namespace ogl {
namespace {

// The small archive with problems in both issues (a main article without its
// sub-articles, a sub-article without its main article) and the second
// issue's name as given.
std::shared_ptr<sheet::Book> archive_with_problems(const char* second_issue) {
    auto book = test::small_archive();
    sheet::Sheet& contents = *book->find_sheet("Содержание");
    contents.set_value(3, 5, wb::Value::text("а1"));
    contents.set_value(4, 5, wb::Value::text("д9"));
    contents.set_value(4, 4, wb::Value::number(3));
    book->add_name("vol_2003_04", second_issue);
    return book;
}

struct SharingCase {
    const char* name;
    const char* second_issue;  // the reference of "vol_2003_04"
    std::size_t errors;        // entries of the error log after the build
};

const SharingCase kSharingCases[] = {
    {"ranges side by side", "=Содержание!R4C1:R4C7", 4},
    // Rows past the last one holding a value are read as empty rows.
    {"range past the used rows", "=Содержание!R4C1:R6C7", 4},
    // The second issue starts inside the first: its rows start unplaced,
    // whatever the first issue's tree did with them.
    {"overlapping ranges", "=Содержание!R3C1:R4C7", 6},
};

struct BuildRun {
    test::TempFolder dir{"archive"};
    test::RecordingUi ui;
    Session session{ui};

    explicit BuildRun(const char* second_issue) {
        session.app_folder = dir.path();
        std::filesystem::create_directories(dir.path() / "bookmarks");
        session.content_book = archive_with_problems(second_issue);
        session.issue_list.add("1992_05");
        session.issue_list.add("2003_04");
    }
    std::map<std::string, std::string> files() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
            if (e.is_regular_file())
                out[std::filesystem::relative(e.path(), dir.path()).generic_string()] = read_file(e.path());
        return out;
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& p : ui.shown) out.push_back(p.filename().string());
        return out;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const auto& e : session.errors.entries())
            out.push_back(e.number + "|" + e.journal + "|" + e.page + "|" + e.message);
        return out;
    }
};

// The build reads "Содержание" once and arranges every issue once for all its
// steps; what it writes, reports and shows must be what the steps write,
// report and show when each reads the workbook itself.
TEST(SharedVolumes, BuildWritesReportsAndShowsWhatTheStepsDoAlone) {
    for (const SharingCase& c : kSharingCases) {
        SCOPED_TRACE(c.name);
        BuildRun shared(c.second_issue);
        Global_Content_Create(shared.session);

        BuildRun alone(c.second_issue);
        Session& s = alone.session;
        Ui& ui = alone.ui;
        // The steps of the build in its order, each reading for itself.
        ui.set_status("Создание BAT файлов...");
        Create_Bat_Files(s);
        Load_Composite_Rubriks(s);
        Load_Rubriks_Types(s);
        ui.set_status("Создание закладок для DJVU...");
        Local_Content_Create(s);
        ui.set_status("Создание глобального оглавления по номерам...");
        All_Content_Create(s);
        ui.set_status("Создание авторского указателя...");
        All_Authors_Create(s);
        ui.set_status("Создание рубрикатора...");
        All_Rubriks_Create(s);
        ui.set_status("Создание закладок для файлов all_?????.htm...");
        All_Bookmarks_Create(s);
        ui.set_status("Создание страницы поиска по архиву...");
        All_Search_Create(s);
        ui.set_status("Готово");

        // Both issues report in each of the two steps that arrange them.
        EXPECT_EQ(alone.errors().size(), c.errors);
        EXPECT_EQ(shared.errors(), alone.errors());
        // Every file but the script that names the folder, which differs.
        auto files = shared.files();
        auto expected = alone.files();
        EXPECT_EQ(files.size(), 12u);
        files.erase("!process_one.bat");
        expected.erase("!process_one.bat");
        EXPECT_EQ(files, expected);
        EXPECT_EQ(shared.ui.statuses, alone.ui.statuses);
        EXPECT_EQ(shared.shown(), alone.shown());

        // The rows of the last issue arranged stay in the session, flags and all.
        ASSERT_EQ(shared.session.volume_content.size(), s.volume_content.size());
        for (std::size_t i = 0; i < s.volume_content.size(); ++i) {
            EXPECT_EQ(shared.session.volume_content[i].title, s.volume_content[i].title);
            EXPECT_EQ(shared.session.volume_content[i].placed, s.volume_content[i].placed);
        }
    }
}

}  // namespace
}  // namespace ogl
