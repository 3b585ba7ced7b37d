// The preview "Оглавление в HTML": shows a page the stages wrote, as a
// browser shows it. With Qt WebEngine (the build finds it when installed) the
// page is drawn by a browser engine, with its style sheet, tables and
// pictures; without it, by Qt's own text browser, which knows only part of
// HTML and no style sheets.
//
// The pages are Windows-1251 without a charset declaration; the preview reads
// them in that code page. Links between the archive's pages and anchors
// within a page stay in the preview; a DjVu or PDF file, or anything outside
// the archive, is handed on (external_link) for the user's own program.
//
// The workbook's texts reach the pages as they are, HTML included, so the
// browser engine never reaches the network (only file: addresses are
// loaded), and runs scripts only on the archive's search page
// "all_search.htm".
#pragma once

#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>

class QStackedLayout;
class QTextBrowser;

namespace ogl::gui {

// What the preview does with an address it is asked to go to.
enum class LinkAction {
    Show,      // a page of the archive (a local .htm/.html file, or an anchor in one)
    External,  // a DjVu or PDF file, or a web address: the user's program for it
    Ignore,    // anything else (another local file, an unknown scheme)
};
LinkAction link_action(const QUrl& url);

// Whether scripts may run on the page at url: only on the search page.
bool runs_scripts(const QUrl& url);

// Before the QApplication is made: what the browser engine needs of the
// process (shared OpenGL contexts; Chromium's sandbox switched off when the
// program runs as root, where it cannot work). Does nothing without it.
void prepare_browser_engine();

class HtmlPreview : public QWidget {
    Q_OBJECT
public:
    explicit HtmlPreview(QWidget* parent = nullptr);
    ~HtmlPreview() override;

    // Whether this build shows pages with the browser engine.
    static bool browser_engine();

    // Shows the file, reading it anew even when it is already shown.
    void show_file(const std::filesystem::path& file);
    // The address shown (a local file), or empty.
    QUrl source() const;

    // For the tests: the text of the page (handed to `done`, at once or once
    // the engine has it), its title, and how far it is scrolled down.
    void plain_text(const std::function<void(const QString&)>& done) const;
    QString title() const;
    int scroll_y() const;
    // Runs `script` beside the page (in a world of its own, whatever the
    // page may run) and hands its result to `done`: how the tests read what
    // the browser engine made of a page. Without it, `done` gets nothing.
    void evaluate(const QString& script, const std::function<void(const QVariant&)>& done) const;
    // Whether a page asked for is still on its way.
    bool loading() const { return loading_; }
    // The widget that draws the page (a QWebEngineView or a QTextBrowser);
    // nothing before the first page with the browser engine.
    QWidget* view() const;

signals:
    void sourceChanged(const QUrl& url);
    // The page has been loaded (ok false when it could not be).
    void loaded(bool ok);
    // A link the preview does not follow itself (LinkAction::External).
    void external_link(const QUrl& url);

private:
    void make_view();

    QStackedLayout* stack_ = nullptr;
    QWidget* view_ = nullptr;
    QUrl source_;
    bool loading_ = false;
    struct Engine;
    Engine* engine_ = nullptr;
};

}  // namespace ogl::gui
