#include "archive/global_content.h"

#include "archive/all_authors.h"
#include "archive/all_bookmarks.h"
#include "archive/all_content.h"
#include "archive/all_rubriks.h"
#include "archive/all_search.h"
#include "archive/bat_files.h"
#include "common/lines.h"
#include "index/reference_lists.h"
#include "issue/issue_volumes.h"
#include "issue/volume_page.h"
#include "session/content_book.h"

namespace ogl {

namespace {

// Passes everything on to the front end's Ui and remembers the local bar's
// maximum, so the build can put that bar at its end when it is done.
class TrackingUi : public Ui {
public:
    explicit TrackingUi(Ui& inner) : inner_(inner) {}
    int local_maximum() const { return local_maximum_; }

    void set_status(const std::string& text) override { inner_.set_status(text); }
    void progress_setup(Bar bar, int minimum, int maximum) override {
        if (bar == Bar::Local) local_maximum_ = maximum;
        inner_.progress_setup(bar, minimum, maximum);
    }
    void progress_step(Bar bar) override { inner_.progress_step(bar); }
    void progress_set(Bar bar, int position) override { inner_.progress_set(bar, position); }
    bool ask_yes_no(const std::string& caption, const std::string& question) override {
        return inner_.ask_yes_no(caption, question);
    }
    int choose(const std::string& caption, const std::string& text, const std::vector<std::string>& options,
               int unattended) override {
        return inner_.choose(caption, text, options, unattended);
    }
    bool interactive() const override { return inner_.interactive(); }
    void warn(const std::string& caption, const std::string& text) override { inner_.warn(caption, text); }
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path& folder, bool multiple) override {
        return inner_.choose_files(folder, multiple);
    }
    void show_page(const std::filesystem::path& file) override { inner_.show_page(file); }
    void process_events() override { inner_.process_events(); }

private:
    Ui& inner_;
    int local_maximum_ = 0;
};

void run_steps(Session& session, TrackingUi& ui) {
    // "Содержание" is read once and every issue arranged once for all the
    // steps.
    IssueVolumes volumes;
    auto next = [&] {
        ui.progress_step(Ui::Bar::Global);
        ui.process_events();
    };
    ui.progress_setup(Ui::Bar::Global, 0, 6);

    ui.set_status("Создание BAT файлов...");
    Create_Bat_Files(session);
    Load_Composite_Rubriks(session);
    Load_Rubriks_Types(session);
    next();

    if (session.switches.make_bookmarks) {
        ui.set_status("Создание закладок для DJVU...");
        create_local_content(session, volumes);
    }
    next();
    if (session.switches.make_content) {
        ui.set_status("Создание глобального оглавления по номерам...");
        create_all_content(session, volumes);
    }
    // The steps after the contents page need only the rows of "Содержание".
    volumes.forget_volumes();
    next();
    if (session.switches.make_authors) {
        ui.set_status("Создание авторского указателя...");
        create_all_authors(session, &volumes);
    }
    next();
    if (session.switches.make_rubriks) {
        ui.set_status("Создание рубрикатора...");
        create_all_rubriks(session, &volumes);
    }
    next();
    ui.set_status("Создание закладок для файлов all_?????.htm...");
    All_Bookmarks_Create(session);
    ui.set_status("Создание страницы поиска по архиву...");
    All_Search_Create(session, volumes);
    next();

    ui.set_status("Готово");
    ui.progress_set(Ui::Bar::Local, ui.local_maximum());
    ui.progress_set(Ui::Bar::Global, 6);
}

}  // namespace

void Global_Content_Create(Session& session) {
    // Every step but the outline reads the contents workbook: without it the
    // build does not start.
    require_content_book(session);
    Ui* front = session.ui;
    TrackingUi ui(*front);
    session.ui = &ui;
    struct Restore {
        Session& s;
        Ui* front;
        ~Restore() { s.ui = front; }
    } restore{session, front};
    try {
        run_steps(session, ui);
    } catch (const StageError&) {
        throw;
    } catch (const wb::SheetError& e) {
        // A spreadsheet failure (a missing sheet or issue range name) ends
        // the build with the spreadsheet's own message.
        throw StageError(e.what());
    } catch (const FileWriteError& e) {
        throw StageError(e.what());
    }
}

}  // namespace ogl
