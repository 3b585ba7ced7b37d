#include "app/gui/error_log_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/gui/dialogs.h"
#include "app/gui/qt_text.h"

namespace ogl::gui {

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
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    QHeaderView* header = list_->header();
    header->setStretchLastSection(true);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->resizeSection(0, 30);
    header->resizeSection(1, 70);
    header->resizeSection(2, 40);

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

    log_.on_change = [this] { sync(); };
    sync();
}

ErrorLogView::~ErrorLogView() { log_.on_change = nullptr; }

void ErrorLogView::sync() {
    const auto& entries = log_.entries();
    if (static_cast<std::size_t>(list_->topLevelItemCount()) > entries.size()) list_->clear();
    QList<QTreeWidgetItem*> added;
    for (std::size_t i = static_cast<std::size_t>(list_->topLevelItemCount()); i < entries.size(); ++i) {
        const ErrorEntry& e = entries[i];
        added.append(new QTreeWidgetItem(
            QStringList{qs(e.number), qs(e.journal), qs(e.page), qs(e.message)}));
    }
    if (!added.isEmpty()) list_->addTopLevelItems(added);
}

void ErrorLogView::Button1Click() { log_.clear(); }

void ErrorLogView::Button2Click() {
    const QString file =
        dialogs_.save_file(window(), qpath(app_folder_), qs("Текстовые файлы (*.txt)"), QStringLiteral("txt"));
    if (file.isEmpty()) return;
    try {
        log_.save(fspath(file));
    } catch (const std::exception& e) {
        dialogs_.error(window(), qs_message(e.what()), QString());
    }
}

}  // namespace ogl::gui
