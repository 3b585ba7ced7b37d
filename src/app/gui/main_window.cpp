#include "app/gui/main_window.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/gui/dialogs.h"
#include "app/gui/error_log_view.h"
#include "app/gui/html_preview.h"
#include "app/gui/qt_text.h"
#include "app/gui/window_settings.h"
#include "ogl_version.h"
#include "session/backups.h"
#include "session/content_book.h"
#include "session/folder_settings.h"
#include "spreadsheet/engine.h"
#include "workbook/workbook.h"

namespace ogl::gui {

namespace {

// Filter of the dialogs that choose workbooks.
const char* const kWorkbookFilter = "Файлы Excel (*.xls *.xlsx)";
// Repaint at most this often while a stage steps its progress bars.
constexpr qint64 kPumpIntervalMs = 30;

QPushButton* make_button(const char* caption, const char* name, QWidget* parent) {
    auto* b = new QPushButton(qs(caption), parent);
    b->setObjectName(name);
    return b;
}

QCheckBox* make_check(const char* caption, const char* name, bool checked, QWidget* parent) {
    auto* c = new QCheckBox(qs(caption), parent);
    c->setObjectName(name);
    c->setChecked(checked);
    return c;
}

QProgressBar* make_progress(const char* name, QWidget* parent) {
    auto* p = new QProgressBar(parent);
    p->setObjectName(name);
    p->setRange(0, 100);
    p->setValue(0);
    p->setTextVisible(false);
    p->setFixedHeight(8);
    return p;
}

// The text of a failure and what lay behind it.
std::pair<QString, QString> describe(const std::exception& e) {
    QString text = qs_message(e.what());
    if (text.isEmpty()) text = qs("Неизвестная ошибка");
    const auto* stage = dynamic_cast<const StageError*>(&e);
    return {text, stage ? qs_message(stage->detail()) : QString()};
}

// The issue workbooks among dropped files: local .xls and .xlsx files.
std::vector<std::filesystem::path> dropped_workbooks(const QMimeData* data) {
    std::vector<std::filesystem::path> out;
    if (!data || !data->hasUrls()) return out;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QFileInfo info(url.toLocalFile());
        const QString suffix = info.suffix().toLower();
        if (info.isFile() && (suffix == "xls" || suffix == "xlsx")) out.push_back(fspath(info.absoluteFilePath()));
    }
    return out;
}

}  // namespace

TForm1::TForm1(const std::filesystem::path& app_folder, Dialogs& dialogs, StageEntries stages, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), stages_(std::move(stages)), session_(*this) {
    setObjectName("Form1");
    setWindowTitle(qs("Оглавление для Тевралин, вер. 2007.01.12"));
    resize(583, 542);
    setMinimumSize(575, 482);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Where the user left it last time, while that is on a screen.
    const QByteArray geometry = saved_geometry();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    build_controls();
    setup_check_flow();
    since_pump_.start();
    FormCreate(app_folder);
}

TForm1::~TForm1() {
    // The child widgets would otherwise go only after the session (in
    // QWidget's destructor); the error log view lets go of the session's log
    // on its way out, so it goes while the log is still there.
    delete GroupBox1;
    GroupBox1 = nullptr;
    FormDestroy();
}

void TForm1::build_controls() {
    auto* central = new QWidget(this);
    setCentralWidget(central);

    // The mode tabs.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    PageControl1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    simple_tab = new QWidget;
    simple_tab->setObjectName("simple_tab");
    grp_simple_volume = new QGroupBox(qs("Оглавление"), simple_tab);
    grp_simple_volume->setObjectName("grp_simple_volume");
    btn_simple_volume = make_button("Открыть файл", "btn_simple_volume", grp_simple_volume);
    btn_simple_volume->setFixedSize(209, 145);
    auto* grp_layout = new QVBoxLayout(grp_simple_volume);
    // Tight, so that the large button keeps its full height above the row
    // of small buttons.
    grp_layout->setContentsMargins(2, 0, 2, 2);
    grp_layout->addWidget(btn_simple_volume, 0, Qt::AlignCenter);
    btn_simple_other = make_button("Другой файл...", "btn_simple_other", simple_tab);
    btn_simple_other->setToolTip(qs("Проверить другую книгу"));
    btn_simple_other->setEnabled(false);
    btn_open_book_simple = make_button("Открыть в редакторе таблиц", "btn_open_book_simple", simple_tab);
    btn_open_book_simple->setToolTip(qs("Открыть проверяемую книгу в редакторе таблиц"));
    auto* simple_buttons = new QHBoxLayout;
    simple_buttons->setSpacing(3);
    simple_buttons->addWidget(btn_simple_other);
    simple_buttons->addWidget(btn_open_book_simple, 1);
    auto* simple_layout = new QVBoxLayout(simple_tab);
    simple_layout->setContentsMargins(4, 2, 4, 2);
    simple_layout->setSpacing(3);
    simple_layout->addWidget(grp_simple_volume, 1);
    simple_layout->addLayout(simple_buttons);

    complex_tab = new QWidget;
    complex_tab->setObjectName("complex_tab");
    btn_Collect_Data = make_button("1. Собрать файл content.xls", "btn_Collect_Data", complex_tab);
    btn_Initiate_Data = make_button("2. Индексировать оглавление", "btn_Initiate_Data", complex_tab);
    Label1 = new QLabel(qs("Имеющиеся номера:"), complex_tab);
    Label1->setObjectName("Label1");
    edt_volumes = new QComboBox(complex_tab);
    edt_volumes->setObjectName("edt_volumes");
    edt_volumes->setEditable(true);
    edt_volumes->setInsertPolicy(QComboBox::NoInsert);
    Label1->setBuddy(edt_volumes);
    btn_Create_Global_Content =
        make_button("3. Создать файлы навигации и закладки", "btn_Create_Global_Content", complex_tab);
    chk_make_bookmarks = make_check("Закладки", "chk_make_bookmarks", true, complex_tab);
    chk_make_authors = make_check("Авторский указатель", "chk_make_authors", true, complex_tab);
    chk_make_rubriks = make_check("Рубрикатор", "chk_make_rubriks", true, complex_tab);
    chk_make_content = make_check("Сквозное оглавление", "chk_make_content", true, complex_tab);
    chk_debug_mode = make_check("Режим проверки (полные названия)", "chk_debug_mode", false, complex_tab);
    chk_debug_mode->setVisible(false);
    btn_Publish = make_button("4. Вставить закладки в DjVu", "btn_Publish", complex_tab);
    // The edition: the files the pages link (3.) and publishing makes (4.).
    cmb_edition = new QComboBox(complex_tab);
    cmb_edition->setObjectName("cmb_edition");
    cmb_edition->addItems({qs("DjVu"), qs("PDF")});
    cmb_edition->setToolTip(
        qs("Издание архива: на какие файлы номеров ссылаются страницы (3.) и куда "
           "вставляются закладки (4.); запоминается для папки"));
    btn_open_book = make_button("Открыть content.xls в редакторе таблиц", "btn_open_book", complex_tab);
    btn_restore = make_button("Восстановить content.xls...", "btn_restore", complex_tab);
    auto* complex_layout = new QGridLayout(complex_tab);
    complex_layout->setContentsMargins(4, 4, 4, 4);
    complex_layout->setHorizontalSpacing(4);
    complex_layout->setVerticalSpacing(2);
    complex_layout->addWidget(btn_Collect_Data, 0, 0, 1, 2);
    complex_layout->addWidget(btn_Initiate_Data, 1, 0, 1, 2);
    complex_layout->addWidget(Label1, 2, 0);
    complex_layout->addWidget(edt_volumes, 2, 1);
    complex_layout->addWidget(btn_Create_Global_Content, 3, 0, 1, 2);
    complex_layout->addWidget(chk_make_bookmarks, 4, 0);
    complex_layout->addWidget(chk_make_content, 4, 1);
    complex_layout->addWidget(chk_make_authors, 5, 0);
    complex_layout->addWidget(chk_make_rubriks, 5, 1);
    // The edition's list as wide as its words, the button the rest: its
    // caption is the longest of the column.
    auto* publish_row = new QHBoxLayout;
    publish_row->setSpacing(4);
    publish_row->addWidget(btn_Publish, 1);
    publish_row->addWidget(cmb_edition);
    complex_layout->addLayout(publish_row, 6, 0, 1, 2);
    complex_layout->addWidget(btn_open_book, 7, 0, 1, 2);
    complex_layout->addWidget(btn_restore, 8, 0, 1, 2);
    complex_layout->setRowStretch(9, 1);

    PageControl1->addTab(simple_tab, qs("Проверка оглавления"));
    PageControl1->addTab(complex_tab, qs("Создание DJVU"));
    PageControl1->setCurrentWidget(complex_tab);

    // The error log, stretching with the window's width.
    GroupBox1 = new ErrorLogView(session_.errors, dialogs_);

    Panel2 = new QWidget;
    Panel2->setObjectName("Panel2");
    Panel2->setFixedHeight(233);
    auto* panel_layout = new QHBoxLayout(Panel2);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->setSpacing(4);
    panel_layout->addWidget(PageControl1);
    panel_layout->addWidget(GroupBox1, 1);

    // The preview.
    PageControl2 = new QTabWidget;
    PageControl2->setObjectName("PageControl2");
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    html_preview = new HtmlPreview(TabSheet1);
    btn_open_browser = make_button("Открыть в браузере", "btn_open_browser", TabSheet1);
    btn_open_browser->setToolTip(qs("Показать страницу в браузере, со стилем и обложками"));
    btn_open_browser->setEnabled(false);
    auto* browser_row = new QHBoxLayout;
    browser_row->setContentsMargins(2, 2, 2, 0);
    browser_row->addStretch(1);
    browser_row->addWidget(btn_open_browser);
    auto* sheet1_layout = new QVBoxLayout(TabSheet1);
    sheet1_layout->setContentsMargins(0, 0, 0, 0);
    sheet1_layout->setSpacing(2);
    sheet1_layout->addLayout(browser_row);
    sheet1_layout->addWidget(html_preview);
    PageControl2->addTab(TabSheet1, qs("Оглавление в HTML"));
    PageControl2->setCurrentWidget(TabSheet1);

    local_progress = make_progress("local_progress", central);
    global_progress = make_progress("global_progress", central);

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 0);
    layout->setSpacing(2);
    layout->addWidget(Panel2);
    layout->addWidget(PageControl2, 1);
    layout->addWidget(local_progress);
    layout->addWidget(global_progress);

    // One panel whose whole text the stages set.
    StatusBar1 = new QLabel;
    StatusBar1->setObjectName("StatusBar1");
    statusBar()->setObjectName("StatusBar");
    statusBar()->addWidget(StatusBar1, 1);
    btn_about = new QToolButton;
    btn_about->setObjectName("btn_about");
    btn_about->setText(qs("О программе"));
    btn_about->setAutoRaise(true);
    statusBar()->addPermanentWidget(btn_about);
    auto* about = new QAction(this);
    about->setShortcut(QKeySequence::HelpContents);
    addAction(about);

    // Issue workbooks dropped onto the window are collected.
    setAcceptDrops(true);

    connect(btn_Collect_Data, &QPushButton::clicked, this, [this] { btn_Collect_DataClick(); });
    connect(btn_Initiate_Data, &QPushButton::clicked, this, [this] { Initiate_Data(); });
    connect(btn_Create_Global_Content, &QPushButton::clicked, this, [this] { Global_Content_Create(); });
    connect(btn_Publish, &QPushButton::clicked, this, [this] { btn_PublishClick(); });
    connect(cmb_edition, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto files = index == 1 ? layout::IssueFiles::Pdf : layout::IssueFiles::Djvu;
        btn_Publish->setText(
            qs(files == layout::IssueFiles::Pdf ? "4. Вставить закладки в PDF" : "4. Вставить закладки в DjVu"));
        if (files != session_.issue_files) {
            session_.issue_files = files;
            if (!session_.app_folder.empty()) remember_edition(session_.app_folder, files);
        }
    });
    connect(btn_simple_volume, &QPushButton::clicked, this, [this] { btn_simple_volumeClick(); });
    connect(btn_simple_other, &QPushButton::clicked, this, [this] { btn_simple_otherClick(); });
    connect(btn_open_book, &QPushButton::clicked, this, [this] { btn_Open_BookClick(); });
    connect(btn_restore, &QPushButton::clicked, this, [this] { btn_RestoreClick(); });
    connect(btn_open_book_simple, &QPushButton::clicked, this, [this] { btn_Open_BookClick(); });
    connect(btn_open_browser, &QPushButton::clicked, this, [this] { btn_Open_BrowserClick(); });
    connect(html_preview, &HtmlPreview::sourceChanged, this,
            [this](const QUrl& url) { btn_open_browser->setEnabled(url.isLocalFile()); });
    // Handed on after the click has been dealt with by the preview.
    connect(
        html_preview, &HtmlPreview::external_link, this, [this](const QUrl& url) { Open_Link(url); },
        Qt::QueuedConnection);
    connect(btn_about, &QToolButton::clicked, this, [this] { About_Click(); });
    connect(GroupBox1, &ErrorLogView::saved, StatusBar1, &QLabel::setText);
    connect(about, &QAction::triggered, this, [this] { About_Click(); });
    connect(edt_volumes, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < session_.issue_list.size()) session_.issue_list.select(index);
    });
}

// ------------------------------------------------------------ start and end

void TForm1::FormCreate(const std::filesystem::path& app_folder) {
    session_.app_folder = app_folder;
    try {
        if (!stages_.start_up) throw StageError("Запуск программы не подключён к окну.");
        stages_.start_up(session_, app_folder);
        Excel_Show();
    } catch (const std::exception& e) {
        std::tie(start_up_error_, start_up_error_detail_) = describe(e);
    }
    // The mode's tab, whatever failed above.
    const bool simple = session_.simple_mode;
    PageControl1->setTabVisible(PageControl1->indexOf(simple_tab), simple);
    PageControl1->setTabVisible(PageControl1->indexOf(complex_tab), !simple);
    PageControl1->setCurrentWidget(simple ? simple_tab : complex_tab);
    GroupBox1->set_app_folder(session_.app_folder);
    name_the_book();
    // The cumulative page of an earlier build, while there is one.
    std::error_code ec;
    const std::filesystem::path page = session_.file("all_content.htm");
    if (std::filesystem::is_regular_file(page, ec)) html_preview->show_file(page);
    session_.issue_files = remembered_edition(session_.app_folder);
    cmb_edition->setCurrentIndex(session_.issue_files == layout::IssueFiles::Pdf ? 1 : 0);
    if (!session_.content_book_note.empty()) StatusBar1->setText(qs(session_.content_book_note));
    session_to_widgets();
}

// The buttons name the contents workbook in use: content.xls, or content.xlsx
// when only that one is in the folder.
void TForm1::name_the_book() {
    if (session_.simple_mode) return;
    const std::string name = session_.content_book_name();
    btn_Collect_Data->setText(qs("1. Собрать файл " + name));
    btn_open_book->setText(qs("Открыть " + name + " в редакторе таблиц"));
    btn_restore->setText(qs("Восстановить " + name + "..."));
}

void TForm1::report_start_up_error() {
    if (start_up_error_.isEmpty() || start_up_error_shown_) return;
    start_up_error_shown_ = true;
    show_failure(start_up_error_, start_up_error_detail_);
}

void TForm1::show_failure(const QString& text, const QString& detail) {
    // The log keeps it beside the problems of the contents, with its reason.
    const QString reason = QString(detail).replace(QLatin1Char('\n'), QLatin1Char(' '));
    session_.Add_Error("----", "--", "---", cp(reason.isEmpty() ? text : text + " (" + reason + ")"));
    dialogs_.error(this, text, detail);
}

void TForm1::FormDestroy() {
    // Nothing is saved here: the stages save what they change.
    if (stages_.shut_down) stages_.shut_down(session_);
}

// The embedded engine has no window of its own to show: the workbook is shown
// in the user's spreadsheet program on request (btn_Open_BookClick). What
// remains is to bring this window to the front.
void TForm1::Excel_Show() {
    if (!session_.excel_app) return;
    raise();
    activateWindow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A stage runs to its end inside its handler; the window stays until then.
    if (busy_) {
        event->ignore();
        return;
    }
    save_geometry(saveGeometry());
    QMainWindow::closeEvent(event);
}

// ----------------------------------------------------------------- handlers

void TForm1::widgets_to_session() {
    session_.switches.make_bookmarks = chk_make_bookmarks->isChecked();
    session_.switches.make_authors = chk_make_authors->isChecked();
    session_.switches.make_rubriks = chk_make_rubriks->isChecked();
    session_.switches.make_content = chk_make_content->isChecked();
    session_.debug_mode = chk_debug_mode->isChecked();
}

void TForm1::session_to_widgets() {
    chk_debug_mode->setChecked(session_.debug_mode);
    const IssueList& list = session_.issue_list;
    const int selected = list.selected();
    QStringList items;
    items.reserve(list.size());
    for (const auto& key : list.items()) items.append(qs(key));
    const QSignalBlocker block(edt_volumes);
    edt_volumes->clear();
    edt_volumes->addItems(items);
    edt_volumes->setCurrentIndex(selected >= 0 && selected < list.size() ? selected : -1);
    if (edt_volumes->currentIndex() < 0) edt_volumes->setEditText(QString());
}

void TForm1::run_stage(Stage stage, const std::function<void()>& work, bool needs_book) {
    if (busy_) return;
    busy_ = true;
    Panel2->setEnabled(false);
    widgets_to_session();
    QString failure, detail;
    try {
        // The archive's lock first (held until the stage ends, let go before
        // any message box).
        const StageRun hold(session_, stage);
        // A contents workbook that could not be opened before (at start-up or
        // at an earlier stage) is tried again: the user may have put it in
        // place or repaired it meanwhile, and the failure names the reason.
        if (needs_book && !session_.simple_mode && !session_.content_book && session_.excel_app) {
            call(stages_.Open_Content_Book);
            name_the_book();
        }
        // Corrections the user saved to the workbook in the spreadsheet
        // program are taken up before the stage reads it; the engine never
        // saves over a file that changed since it read it.
        if (session_.content_book) {
            try {
                session_.content_book->refresh();
            } catch (const wb::SheetError& e) {
                // Gone, or damaged, since it was opened.
                throw StageError(kCannotOpenBook, e.what());
            }
        }
        work();
    } catch (const std::exception& e) {
        std::tie(failure, detail) = describe(e);
    } catch (...) {
        failure = qs("Неизвестная ошибка");
    }
    session_to_widgets();
    if (!failure.isEmpty()) come_to_rest(failure);
    Panel2->setEnabled(true);
    busy_ = false;
    if (!failure.isEmpty()) show_failure(failure, detail);
}

void TForm1::come_to_rest(const QString& failure) {
    // The bars and the status do not stay where the stage stopped, as if it
    // were still running: both bars go back to empty, the status says why.
    for (QProgressBar* bar : {local_progress, global_progress}) {
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    StatusBar1->setText(qs("Остановлено: ") + failure);
}

void TForm1::call(const std::function<void(Session&)>& entry) {
    if (!entry) throw StageError("Этот этап ещё не подключён к окну.");
    entry(session_);
}

void TForm1::btn_Collect_DataClick() {
    run_stage(
        Stage::Collect, [this] { call(stages_.btn_Collect_DataClick); }, true);
}

void TForm1::Initiate_Data() {
    run_stage(
        Stage::Index, [this] { call(stages_.Initiate_Data); }, true);
}

void TForm1::Global_Content_Create() {
    run_stage(
        Stage::Build, [this] { call(stages_.Global_Content_Create); }, true);
}

void TForm1::Local_Content_Create() {
    run_stage(Stage::Check, [this] { call(stages_.Local_Content_Create); });
}

void TForm1::btn_PublishClick() {
    run_stage(
        Stage::Publish, [this] { call(stages_.Publish_DjVu); }, true);
}

// The check-mode flow (app/check_flow) with this window's stages; its
// captions and the checking format are shown as soon as they change.
void TForm1::setup_check_flow() {
    check_flow_.steps.Open_Content_Book = [this](Session&) { call(stages_.Open_Content_Book); };
    check_flow_.steps.Initiate_Data = [this](Session&) { call(stages_.Initiate_Data); };
    check_flow_.steps.Local_Content_Create = [this](Session&) { call(stages_.Local_Content_Create); };
    check_flow_.on_change = [this] {
        btn_simple_volume->setText(qs(check_flow_.button_caption));
        grp_simple_volume->setTitle(qs(check_flow_.group_caption));
        chk_debug_mode->setChecked(session_.debug_mode);
        btn_simple_other->setEnabled(simple_volume_rebound());
        grp_simple_volume->repaint();
    };
}

void TForm1::btn_simple_volumeClick() {
    run_stage(Stage::Check, [this] { simple_volume_click(session_, check_flow_); });
}

void TForm1::btn_simple_otherClick() {
    run_stage(Stage::Check, [this] { choose_another_workbook(session_, check_flow_); });
}

void TForm1::Button1Click() { GroupBox1->Button1Click(); }

void TForm1::Button2Click() { GroupBox1->Button2Click(); }

void TForm1::btn_Open_BookClick() {
    if (busy_) return;
    std::filesystem::path book;
    if (session_.content_book)
        book = session_.content_book->path();
    else if (!session_.simple_mode)
        book = session_.content_book_file();
    if (book.empty()) {
        show_failure(qs("Книга ещё не открыта: сначала выберите её кнопкой \"Открыть файл\"."), {});
        return;
    }
    if (!QFileInfo::exists(qpath(book))) {
        show_failure(qs("Файл не найден"), qpath(book));
        return;
    }
    open_externally(QUrl::fromLocalFile(qpath(book)));
}

void TForm1::btn_RestoreClick() {
    if (busy_ || session_.simple_mode) return;
    const std::vector<Backup> all = list_backups(session_.app_folder);
    if (all.empty()) {
        dialogs_.warn(
            this, qs("Восстановление"),
            qs("Резервных копий ещё нет: они появляются, когда этап сохраняет " + session_.content_book_name() + "."));
        return;
    }
    QStringList items;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto contents = backup_contents(session_, all[i]);
        const auto stage = stage_of_id(all[i].stage);
        std::string item = std::to_string(i + 1) + ". " + backup_time_text(all[i]) + ", перед этапом \"" +
                           (stage ? stage_activity(*stage) : all[i].stage) + "\"";
        item += contents ? ": номеров " + std::to_string(contents->issues) + ", строк " + std::to_string(contents->rows)
                         : ": не читается";
        items.append(qs(item));
    }
    const int chosen =
        dialogs_.choose_item(this, qs("Восстановить " + session_.content_book_name()),
                             qs("Какую версию вернуть? Нынешний файл тоже сохранится как резервная копия."), items);
    if (chosen < 0) return;
    run_stage(Stage::Restore, [this, chosen] { Restore_Content_Book(session_, chosen + 1); });
}

void TForm1::btn_Open_BrowserClick() {
    const QUrl shown = html_preview->source();
    if (!shown.isLocalFile()) return;
    const QString page = shown.toLocalFile();
    if (!QFileInfo::exists(page)) {
        show_failure(qs("Файл не найден"), page);
        return;
    }
    open_externally(QUrl::fromLocalFile(page));
}

void TForm1::Open_Link(const QUrl& url) {
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        show_failure(qs("Файл не найден"), url.toLocalFile());
        return;
    }
    open_externally(url);
}

void TForm1::open_externally(const QUrl& url) {
    const QString what = url.isLocalFile() ? url.toLocalFile() : url.toString();
    if (dialogs_.open_externally(what)) return;
    // What failed, and what the user can install to make it work.
    const QString suffix = url.isLocalFile() ? QFileInfo(what).suffix().toLower() : QString();
    const char* headline;
    const char* advice;
    if (suffix == "xls" || suffix == "xlsx") {
        headline = "Не удалось открыть книгу в редакторе таблиц";
        advice = "Установите редактор таблиц, например LibreOffice Calc (пакет libreoffice-calc).";
    } else if (suffix == "djvu" || suffix == "djv") {
        headline = "Не удалось открыть файл DjVu";
        advice = "Установите программу просмотра DjVu, например Evince (пакет evince) или DjView (пакет djview4).";
    } else if (suffix == "pdf") {
        headline = "Не удалось открыть файл PDF";
        advice = "Установите программу просмотра PDF, например Evince (пакет evince) или Okular (пакет okular).";
    } else {
        headline = "Не удалось открыть страницу в браузере";
        advice = "Установите браузер, например Firefox (пакет firefox-esr) или Chromium (пакет chromium).";
    }
    show_failure(qs(headline), what + "\n" + qs("Нет программы, которая открывает такие файлы. ") + qs(advice));
}

void TForm1::About_Click() {
    dialogs_.warn(this, qs("О программе"),
                  qs("Оглавление для Тевралин\nВерсия ") + QString::fromLatin1(OGL_VERSION) +
                      qs("\n\nСборка и проверка оглавления архива журнала, авторский указатель, рубрикатор "
                         "и навигация по архиву."));
}

void TForm1::Collect_Dropped(const std::vector<std::filesystem::path>& files) {
    if (busy_ || session_.simple_mode || files.empty()) return;
    dropped_ = files;
    btn_Collect_DataClick();
    dropped_.clear();
}

void TForm1::Offer_Collect(const std::filesystem::path& workbook) {
    if (busy_) return;
    if (session_.simple_mode) {
        StatusBar1->setText(qs("В режиме проверки книгу выбирают кнопкой \"Открыть файл\""));
        return;
    }
    const QString name = QFileInfo(qpath(workbook)).fileName();
    if (!dialogs_.ask_yes_no(this, qs("Книга номера"),
                             qs("Собрать книгу ") + name + qs(" в ") + qs(session_.content_book_name()) + "?"))
        return;
    Collect_Dropped({workbook});
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && !session_.simple_mode && !dropped_workbooks(event->mimeData()).empty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const auto files = dropped_workbooks(event->mimeData());
    if (busy_ || session_.simple_mode || files.empty()) return;
    event->acceptProposedAction();
    // The stage runs after the drop has finished, so the source of the drag
    // (a file manager) is not held while the questions are asked.
    QMetaObject::invokeMethod(
        this, [this, files] { Collect_Dropped(files); }, Qt::QueuedConnection);
}

// ----------------------------------------------------------------------- Ui

QProgressBar* TForm1::bar_of(Bar bar) const { return bar == Bar::Global ? global_progress : local_progress; }

void TForm1::pump(bool force) {
    if (!force && since_pump_.elapsed() < kPumpIntervalMs) return;
    since_pump_.restart();
    // All events, input included: the panel with every button is disabled
    // while a stage runs, so a click there is dropped rather than kept for
    // later (input held back would start the next stage once this one ends);
    // the preview scrolls, the window moves and repaints.
    QCoreApplication::processEvents();
}

void TForm1::set_status(const std::string& text) {
    StatusBar1->setText(qs(text));
    pump(true);
}

void TForm1::bar_setup(Bar bar, int minimum, int maximum) {
    QProgressBar* p = bar_of(bar);
    p->setRange(minimum, std::max(minimum, maximum));
    p->setValue(minimum);
    pump(false);
}

void TForm1::bar_step(Bar bar) {
    QProgressBar* p = bar_of(bar);
    p->setValue(std::min(p->value() + 1, p->maximum()));
    pump(false);
}

void TForm1::bar_set(Bar bar, int position) {
    QProgressBar* p = bar_of(bar);
    p->setValue(std::clamp(position, p->minimum(), p->maximum()));
    pump(false);
}

int TForm1::choose(const std::string& caption, const std::string& text, const std::vector<std::string>& options, int) {
    QStringList labels;
    for (const std::string& option : options) labels.append(qs(option));
    return dialogs_.choose(this, qs(caption), qs(text), labels);
}

bool TForm1::ask_yes_no(const std::string& caption, const std::string& question) {
    return dialogs_.ask_yes_no(this, qs(caption), qs(question));
}

void TForm1::warn(const std::string& caption, const std::string& text) {
    dialogs_.warn(this, qs(caption), qs_message(text));
}

std::vector<std::filesystem::path> TForm1::choose_files(const std::filesystem::path& folder, bool multiple) {
    // The files dropped onto the window stand for the dialog's answer.
    if (!dropped_.empty()) return std::exchange(dropped_, {});
    // The collection's dialog and check mode's each start where they were
    // left last time in this archive.
    const char* dialog = multiple ? "issues" : "workbook";
    const QString start = last_folder(dialog, session_.app_folder, qpath(folder));
    const QStringList chosen = dialogs_.open_files(this, start, qs(kWorkbookFilter), multiple);
    if (!chosen.isEmpty()) remember_folder(dialog, session_.app_folder, chosen.first());
    std::vector<std::filesystem::path> out;
    for (const QString& f : chosen) out.push_back(fspath(f));
    return out;
}

void TForm1::show_page(const std::filesystem::path& file) {
    PageControl2->setCurrentWidget(TabSheet1);
    html_preview->show_file(file);
    pump(true);
}

void TForm1::process_events() { pump(false); }

}  // namespace ogl::gui
