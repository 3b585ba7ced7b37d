// The window of oglavlenie, TForm1: the mode tabs with the stage buttons, the
// error log, the preview, the two progress bars and the status bar. It owns
// the session the stages work on and is the stages' Ui: status texts,
// progress, questions and the preview go through it.
//
// Everything runs on the window's thread. While a stage runs, the window
// keeps painting (events are processed between the stage's steps) with its
// buttons disabled, so no second stage can start meanwhile.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <string>

#include "app/check_flow.h"
#include "app/gui/stage_entries.h"
#include "session/session.h"
#include "session/stage_run.h"
#include "session/ui.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QDragEnterEvent;
class QDropEvent;
class QTreeWidget;
class QUrl;
class QWidget;

namespace ogl::gui {

class Dialogs;
class ErrorLogView;
class HtmlPreview;

class TForm1 : public QMainWindow, public Ui {
    Q_OBJECT
public:
    // Builds the window and runs the start-up on app_folder. A start-up error
    // is kept for report_start_up_error(), to be shown once the window is up.
    TForm1(const std::filesystem::path& app_folder, Dialogs& dialogs, StageEntries stages, QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the start-up error (if any) in a message box, once.
    void report_start_up_error();
    const QString& start_up_error() const { return start_up_error_; }

    // The handlers of the buttons.
    void btn_Collect_DataClick();
    void Initiate_Data();
    void Global_Content_Create();
    void btn_simple_volumeClick();
    // "Другой файл...": leaves the checked workbook for another.
    void btn_simple_otherClick();
    void Local_Content_Create();
    // The bookmarks into the issues' DjVu files, the archive pages into DjVu.
    void btn_PublishClick();
    void Button1Click();
    void Button2Click();
    // "Восстановить content.xls...": lists the kept versions and puts the
    // chosen one back.
    void btn_RestoreClick();
    // Opens the contents workbook in the user's own spreadsheet program.
    void btn_Open_BookClick();
    // Opens the page the preview shows in the user's browser.
    void btn_Open_BrowserClick();
    // A link of the preview the preview does not follow itself: a DjVu or
    // PDF file, or a web address, for the user's own program.
    void Open_Link(const QUrl& url);
    // The program's name, version and purpose in a message box (F1).
    void About_Click();
    // Collects the given issue workbooks, as btn_Collect_DataClick does after
    // the file dialog (the interpolation question follows). Build mode only;
    // what a drop onto the window does.
    void Collect_Dropped(const std::vector<std::filesystem::path>& files);
    // An issue workbook the program was started on: in build mode the user
    // is asked whether to collect it, and it is collected as a drop is.
    void Offer_Collect(const std::filesystem::path& workbook);

    Session& session() { return session_; }
    bool busy() const { return busy_; }
    // Whether a click of btn_simple_volume now runs Local_Content_Create alone.
    bool simple_volume_rebound() const { return check_flow_.action == CheckFlowState::Action::BookmarksOnly; }

    // Ui
    void set_status(const std::string& text) override;
    bool ask_yes_no(const std::string& caption, const std::string& question) override;
    int choose(const std::string& caption, const std::string& text, const std::vector<std::string>& options,
               int unattended) override;
    bool interactive() const override { return true; }
    void warn(const std::string& caption, const std::string& text) override;
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path& folder, bool multiple) override;
    void show_page(const std::filesystem::path& file) override;
    void process_events() override;

    // The controls (object names as below).
    QWidget* Panel2;
    QTabWidget* PageControl1;
    QWidget* simple_tab;
    QGroupBox* grp_simple_volume;
    QPushButton* btn_simple_volume;
    QPushButton* btn_simple_other;  // on simple_tab, below grp_simple_volume: "Другой файл..."
    QWidget* complex_tab;
    QPushButton* btn_Collect_Data;
    QPushButton* btn_Initiate_Data;
    QLabel* Label1;
    QComboBox* edt_volumes;
    QPushButton* btn_Create_Global_Content;
    QCheckBox* chk_make_bookmarks;
    QCheckBox* chk_make_authors;
    QCheckBox* chk_make_rubriks;
    QCheckBox* chk_make_content;
    QCheckBox* chk_debug_mode;
    QPushButton* btn_Publish;
    QComboBox* cmb_edition;             // "DjVu" / "PDF", beside btn_Publish
    QPushButton* btn_open_book;         // on complex_tab
    QPushButton* btn_restore;           // on complex_tab
    QPushButton* btn_open_book_simple;  // on simple_tab
    QPushButton* btn_open_browser;      // above html_preview
    QToolButton* btn_about;             // on the status bar
    ErrorLogView* GroupBox1;
    QTabWidget* PageControl2;
    QWidget* TabSheet1;
    HtmlPreview* html_preview;
    QProgressBar* local_progress;
    QProgressBar* global_progress;
    QLabel* StatusBar1;

protected:
    // Ui: the two progress bars.
    void bar_setup(Bar bar, int minimum, int maximum) override;
    void bar_step(Bar bar) override;
    void bar_set(Bar bar, int position) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void build_controls();
    void FormCreate(const std::filesystem::path& app_folder);
    void FormDestroy();
    void Excel_Show();
    void setup_check_flow();

    // Runs one stage: refuses while another runs, takes the archive's lock
    // for a stage that writes into it (another program's stage on the folder
    // stops it with a message), takes up corrections saved to the contents
    // workbook, shows a failure in a message box and in the error log, and
    // brings the issue list and the check boxes in line with the session
    // afterwards. With needs_book, a contents workbook not open yet is opened
    // first.
    void run_stage(Stage stage, const std::function<void()>& work, bool needs_book = false);
    // A failure in a message box and in the error log, with its reason.
    void show_failure(const QString& text, const QString& detail);
    // The bars and the status after a stage that stopped.
    void come_to_rest(const QString& failure);
    void name_the_book();
    // Hands a file (or web address) to the user's program for it; says so,
    // and what to install, when there is none.
    void open_externally(const QUrl& url);
    // Runs one entry of the stage table; an entry the program lacks is a
    // failure with a clear message.
    void call(const std::function<void(Session&)>& entry);
    void widgets_to_session();
    void session_to_widgets();
    void pump(bool force);
    QProgressBar* bar_of(Bar bar) const;

    Dialogs& dialogs_;
    StageEntries stages_;
    Session session_;
    QString start_up_error_;
    QString start_up_error_detail_;
    bool start_up_error_shown_ = false;
    bool busy_ = false;
    CheckFlowState check_flow_;
    // Workbooks dropped onto the window: the next choose_files answers with
    // them instead of asking.
    std::vector<std::filesystem::path> dropped_;
    QElapsedTimer since_pump_;
};

}  // namespace ogl::gui
