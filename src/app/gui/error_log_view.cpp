/*
 * Shows the session's ErrorLog as a four-column list, copies selected rows and saves or clears the
 * log. The constructor builds the list and buttons, then hooks the log's on_change to sync; the
 * destructor unhooks it so the log does not call into a destroyed view. sync appends only the
 * entries past the rows already shown, and starts over only when the list has more rows than the
 * log, so the log is expected to change only by appending or by clearing. Saving picks the code
 * page from the filter chosen in the save dialog.
 */
#include "app/gui/error_log_view.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/gui/dialogs.h"
#include "app/gui/qt_text.h"
#include "app/gui/window_settings.h"
#include "common/cp1251.h"
#include "common/lines.h"

namespace ogl::gui {

namespace {

// The columns' widths as designed; a column grows past its width to show
// its longest text, never shrinks below it.
constexpr int kColumnWidth[] = {30, 70, 40};

// The two forms of the saved file: the log's own code page, and UTF-8 for
// reading and mailing it from today's desktops.
const char* const kFilterCp1251 = "Текстовые файлы, Windows-1251 (*.txt)";
const char* const kFilterUtf8 = "Текстовые файлы, UTF-8 (*.txt)";

}  // namespace

ErrorLogView::ErrorLogView(ErrorLog& log, Dialogs& dialogs, QWidget* parent)
    : QGroupBox(qs("Ошибки в оглавлении"), parent), log_(log), dialogs_(dialogs) {
    setObjectName("GroupBox1");
    list_ = new QTreeWidget(this);
    list_->setObjectName("ErrorLog");
    list_->setColumnCount(4);
    list_->setHeaderLabels({qs("№"), qs("Журнал"), qs("Стр."), qs("Описание")});
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setSortingEnabled(false);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are selected and copied (Ctrl+C) as tab-separated lines.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* copy = new QAction(this);
    copy->setShortcut(QKeySequence::Copy);
    // Ctrl+C copies only while the list itself has focus.
    copy->setShortcutContext(Qt::WidgetShortcut);
    list_->addAction(copy);
    connect(copy, &QAction::triggered, this, [this] { copy_selection(); });
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    QHeaderView* header = list_->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    for (int c = 0; c < 3; ++c) header->resizeSection(c, kColumnWidth[c]);

    button2_ = new QPushButton(qs("Сохранить"), this);
    button2_->setObjectName("Button2");
    button1_ = new QPushButton(qs("Очистить"), this);
    button1_->setObjectName("Button1");
    for (QPushButton* b : {button2_, button1_}) b->setFixedSize(100, 25);
    connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    buttons->addWidget(button2_);
    buttons->addWidget(button1_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    // on_change holds one handler, so this replaces any earlier one.
    log_.on_change = [this] { sync(); };
    // Shows the entries already in the log before the view was made.
    sync();
}

ErrorLogView::~ErrorLogView() { log_.on_change = nullptr; }

void ErrorLogView::sync() {
    const auto& entries = log_.entries();
    // A log emptied and refilled with 2 entries while 5 rows show: 5 > 2, so the list is cleared
    // and both entries are added anew; a log merely emptied clears the list and adds nothing.
    if (static_cast<std::size_t>(list_->topLevelItemCount()) > entries.size()) list_->clear();
    QList<QTreeWidgetItem*> added;
    for (std::size_t i = static_cast<std::size_t>(list_->topLevelItemCount()); i < entries.size(); ++i) {
        const ErrorEntry& e = entries[i];
        added.append(new QTreeWidgetItem(QStringList{qs(e.number), qs(e.journal), qs(e.page), qs(e.message)}));
    }
    if (added.isEmpty()) return;
    // The description may be cut off by the column; the tooltip shows it whole.
    for (QTreeWidgetItem* item : added) item->setToolTip(3, item->text(3));
    list_->addTopLevelItems(added);
    // The newest entry in sight, and every column wide enough for its texts.
    list_->scrollToItem(added.back());
    for (int c = 0; c < 3; ++c) {
        list_->resizeColumnToContents(c);
        // A first column whose texts need 12 pixels is set back to 30.
        if (list_->columnWidth(c) < kColumnWidth[c]) list_->setColumnWidth(c, kColumnWidth[c]);
    }
}

QString ErrorLogView::copy_selection() {
    // Rows in the log's order, whatever order they were selected in.
    QList<QTreeWidgetItem*> rows = list_->selectedItems();
    // selectedItems comes in selection order, hence the sort by row index.
    std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return list_->indexOfTopLevelItem(a) < list_->indexOfTopLevelItem(b);
    });
    QString text;
    for (QTreeWidgetItem* row : rows) {
        QStringList cells;
        for (int c = 0; c < list_->columnCount(); ++c) cells.append(row->text(c));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    // With nothing selected the clipboard is left as it was and an empty text returned.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
    return text;
}

void ErrorLogView::Button1Click() { log_.clear(); }

void ErrorLogView::Button2Click() {
    QString filter;
    const QString file = dialogs_.save_file(window(), last_folder("errors", app_folder_, qpath(app_folder_)),
                                            qs(kFilterCp1251) + ";;" + qs(kFilterUtf8), QStringLiteral("txt"), &filter);
    if (file.isEmpty()) return;
    remember_folder("errors", app_folder_, file);
    // The code page follows from the filter's text, compared with the UTF-8 one.
    const bool utf8 = filter == qs(kFilterUtf8);
    try {
        if (utf8) {
            LineList lines;
            // The log's lines are in Windows-1251 and converted one by one.
            for (const std::string& line : log_.lines()) lines.add(cp1251::to_utf8(line));
            lines.save(fspath(file));
        } else {
            log_.save(fspath(file));
        }
    } catch (const std::exception& e) {
        // On failure the user sees the reason and no saved signal is emitted.
        dialogs_.error(window(), qs_message(e.what()), QString());
        return;
    }
    emit saved(qs("Журнал ошибок сохранён в ") + file + (utf8 ? " (UTF-8)" : " (Windows-1251)"));
}

}  // namespace ogl::gui
