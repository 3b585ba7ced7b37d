/*
 * Shows an archive page in one of two ways, chosen at build time, and decides for each address
 * whether to show it, hand it on through external_link, or ignore it. With WebEngine, files travel
 * under the program's own scheme and get Windows-1251 content types. A request interceptor blocks
 * every other scheme, and PreviewPage filters navigation through link_action. Without WebEngine, a
 * QTextBrowser subclass reads the pages itself. Both builds stack a blank placeholder under the
 * view and keep source_ and loading_ in step with the view's signals.
 */
#include "app/gui/html_preview.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTextBrowser>
#include <QTextDocument>

#ifdef OGL_WEBENGINE
#include <unistd.h>
#include <QMimeDatabase>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#endif

#include "app/gui/qt_text.h"

namespace ogl::gui {

namespace {

// Lowers the path once, so "Page.HTM" matches ".htm"; an empty suffix list gives false.
bool has_suffix(const QString& path, std::initializer_list<const char*> suffixes) {
    const QString lower = path.toLower();
    for (const char* s : suffixes)
        if (lower.endsWith(QLatin1String(s))) return true;
    return false;
}

}  // namespace

LinkAction link_action(const QUrl& url) {
    if (url.isLocalFile()) {
        const QString path = url.toLocalFile();
        if (has_suffix(path, {".htm", ".html"})) return LinkAction::Show;
        if (has_suffix(path, {".djvu", ".djv", ".pdf"})) return LinkAction::External;
        return LinkAction::Ignore;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == "http" || scheme == "https" || scheme == "mailto") return LinkAction::External;
    return LinkAction::Ignore;
}

// Only the file name counts, in any folder and in any letter case; a non-local address always
// gives false.
bool runs_scripts(const QUrl& url) {
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).fileName().toLower() == "all_search.htm";
}

#ifdef OGL_WEBENGINE

namespace {

// The archive's files reach the browser engine through a scheme of the
// program's own, "ogl:" + the file's absolute path, which says what the
// files do not: that the pages are Windows-1251. (Served as file:, a page
// without a charset is decoded by guess, and a short page often wrongly.)
const char* const kScheme = "ogl";

QUrl to_engine(const QUrl& file) {
    QUrl url = file;
    url.setScheme(QString::fromLatin1(kScheme));
    url.setHost(QString());
    return url;
}

// Addresses of other schemes pass through unchanged; for an ogl: address the local file is rebuilt
// from the path, and only the fragment is carried over.
QUrl to_file(const QUrl& url) {
    if (url.scheme() != QLatin1String(kScheme)) return url;
    QUrl file = QUrl::fromLocalFile(url.path());
    file.setFragment(url.fragment());
    return file;
}

}  // namespace

// Must run before the QApplication exists, as Qt requires for registering a URL scheme; Path
// syntax allows a host-less "ogl:/path".
void prepare_browser_engine() {
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                    QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Chromium's sandbox cannot work for root; elsewhere it stays on.
    if (::geteuid() == 0) {
        // Appends to any flags already set, with a space, and never adds the switch twice: "--foo"
        // becomes "--foo --no-sandbox".
        QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        if (!flags.contains("--no-sandbox")) {
            if (!flags.isEmpty()) flags += ' ';
            flags += "--no-sandbox";
            qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
        }
    }
}

namespace {

// Every request of the preview's pages: file: addresses (and pictures written
// into the page itself) are loaded, anything else is never asked for.
class LocalOnly : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // Compares the scheme in lower case; ogl, file and data pass, and everything else (https, for
    // one) is blocked before it is sent.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme != QLatin1String(kScheme) && scheme != "file" && scheme != "data") info.block(true);
    }
};

// Serves "ogl:/path" from the local file /path: pages, style sheets and
// scripts as Windows-1251, pictures as what they are.
class ArchiveFiles : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // The QFile is a child of the job, so it goes with the job; the isFile check turns away
    // folders as well as missing paths.
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QString path = job->requestUrl().path();
        auto* file = new QFile(path, job);
        if (!QFileInfo(path).isFile() || !file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        const QString suffix = QFileInfo(path).suffix().toLower();
        QByteArray type;
        if (suffix == "htm" || suffix == "html")
            type = "text/html;charset=windows-1251";
        else if (suffix == "css")
            type = "text/css;charset=windows-1251";
        else if (suffix == "js")
            type = "text/javascript;charset=windows-1251";
        else
            type = QMimeDatabase().mimeTypeForFile(path).name().toLatin1();
        // The job reads the open file as the reply body.
        job->reply(type, file);
    }
};

// Filters every navigation of the preview's own page through link_action.
class PreviewPage : public QWebEnginePage {
public:
    PreviewPage(QWebEngineProfile* profile, HtmlPreview* preview)
        : QWebEnginePage(profile, preview), preview_(preview) {}

protected:
    // The engine reports ogl: addresses, so each one is turned back into a file URL before it is
    // judged. The script switch is changed only for the main frame, ahead of the page's arrival.
    // For External, the signal fires only on main-frame clicks, typed or other navigations, and
    // the navigation itself is always refused.
    bool acceptNavigationRequest(const QUrl& engine_url, NavigationType type, bool main_frame) override {
        const QUrl url = to_file(engine_url);
        switch (link_action(url)) {
            case LinkAction::Show:
                // Scripts only on the search page; set before the page arrives.
                if (main_frame) settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, runs_scripts(url));
                return true;
            case LinkAction::External:
                if (main_frame &&
                    (type == NavigationTypeLinkClicked || type == NavigationTypeTyped || type == NavigationTypeOther))
                    emit preview_->external_link(url);
                return false;
            case LinkAction::Ignore: return false;
        }
        return false;
    }
    // Refuses every new window, so links that open one lead nowhere.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    // The widget whose external_link is emitted; it is also the page's parent.
    HtmlPreview* preview_;
};

}  // namespace

// The profile is a child of the preview, and the interceptor and scheme handler are children of
// the profile; the destructor deletes them in order.
struct HtmlPreview::Engine {
    QWebEngineProfile* profile = nullptr;
    LocalOnly* interceptor = nullptr;
    ArchiveFiles* files = nullptr;
    PreviewPage* page = nullptr;
    QWebEngineView* view = nullptr;
};

bool HtmlPreview::browser_engine() { return true; }

// Runs once, on the first show_file, which is when the engine starts. The interceptor and scheme
// handler go on the profile before the page is made on it. Making the view current hides the blank
// placeholder.
void HtmlPreview::make_view() {
    if (engine_) return;
    engine_ = new Engine;
    // A profile of its own, kept in memory only: no cache, cookies or
    // history on the disk.
    engine_->profile = new QWebEngineProfile(this);
    engine_->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    engine_->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    engine_->interceptor = new LocalOnly(engine_->profile);
    engine_->profile->setUrlRequestInterceptor(engine_->interceptor);
    engine_->files = new ArchiveFiles(engine_->profile);
    engine_->profile->installUrlSchemeHandler(kScheme, engine_->files);
    engine_->page = new PreviewPage(engine_->profile, this);
    QWebEngineSettings* s = engine_->page->settings();
    // Pages without a charset declaration are read in Windows-1251.
    s->setDefaultTextEncoding(QStringLiteral("windows-1251"));
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
#if QT_VERSION >= QT_VERSION_CHECK(6, 4, 0)
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
#endif
    engine_->view = new QWebEngineView(this);
    engine_->view->setObjectName("html_preview_view");
    engine_->view->setPage(engine_->page);
    engine_->view->setContextMenuPolicy(Qt::NoContextMenu);
    // Workbooks dropped here go to the window, which collects them.
    engine_->view->setAcceptDrops(false);
    view_ = engine_->view;
    stack_->addWidget(view_);
    stack_->setCurrentWidget(view_);
    // loading_ is true from load start until loadFinished; loaded carries the engine's ok.
    connect(engine_->page, &QWebEnginePage::loadStarted, this, [this] { loading_ = true; });
    connect(engine_->page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        loading_ = false;
        emit loaded(ok);
    });
    connect(engine_->page, &QWebEnginePage::urlChanged, this, [this](const QUrl& engine_url) {
        const QUrl url = to_file(engine_url);
        // show_file sets source_ before loading, so its own load emits sourceChanged only once;
        // later link navigations emit it here.
        if (engine_url.isEmpty() || url == source_) return;
        source_ = url;
        emit sourceChanged(url);
    });
}

HtmlPreview::~HtmlPreview() {
    // The page goes before its profile.
    if (engine_) {
        // The view goes first, as it shows the page; the interceptor and scheme handler go with
        // the profile as its children.
        delete engine_->view;
        delete engine_->page;
        delete engine_->profile;
        delete engine_;
    }
}

void HtmlPreview::show_file(const std::filesystem::path& file) {
    make_view();
    const QUrl url = QUrl::fromLocalFile(qpath(file));
    if (source_.adjusted(QUrl::RemoveFragment) == url) {
        // Set at once, so a caller polling loading() sees the load before loadStarted arrives.
        loading_ = true;
        engine_->page->triggerAction(QWebEnginePage::ReloadAndBypassCache);
        return;
    }
    source_ = url;
    // Scripts are switched before load, so the page never runs under the previous page's setting.
    engine_->page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, runs_scripts(url));
    loading_ = true;
    engine_->page->load(to_engine(url));
    emit sourceChanged(url);
}

// Before the first page, done gets an empty text at once; otherwise it gets the text later, from
// the engine's callback, and so the function object is copied into it.
void HtmlPreview::plain_text(const std::function<void(const QString&)>& done) const {
    if (!engine_) {
        done(QString());
        return;
    }
    engine_->page->toPlainText([done](const QString& text) { done(text); });
}

QString HtmlPreview::title() const { return engine_ ? engine_->page->title() : QString(); }

void HtmlPreview::evaluate(const QString& script, const std::function<void(const QVariant&)>& done) const {
    if (!engine_) {
        done(QVariant());
        return;
    }
    // ApplicationWorld keeps the script's variables apart from the page's own scripts.
    engine_->page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                                 [done](const QVariant& result) { done(result); });
}

// The engine's position is fractional and is truncated to whole pixels.
int HtmlPreview::scroll_y() const { return engine_ ? static_cast<int>(engine_->page->scrollPosition().y()) : 0; }

#else  // Qt's text browser

void prepare_browser_engine() {}

namespace {

class TextPreview : public QTextBrowser {
public:
    // Links are not followed by the browser itself; the lambda below decides for each click.
    explicit TextPreview(HtmlPreview* preview) : QTextBrowser(preview) {
        setOpenLinks(false);
        connect(this, &QTextBrowser::anchorClicked, this, [this, preview](const QUrl& link) {
            if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
                scrollToAnchor(link.fragment());
                return;
            }
            const QUrl target = source().resolved(link);
            switch (link_action(target)) {
                case LinkAction::Show: setSource(target, QTextDocument::HtmlResource); break;
                case LinkAction::External: emit preview->external_link(target); break;
                case LinkAction::Ignore: break;
            }
        });
    }

    // Only local HTML is read here; a file that will not open yields an empty page. Pictures and
    // other resources take QTextBrowser's own path.
    QVariant loadResource(int type, const QUrl& name) override {
        if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
            QFile file(name.toLocalFile());
            if (!file.open(QIODevice::ReadOnly)) return QString();
            const QByteArray bytes = file.readAll();
            QString html = qs(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            // The text browser takes a <LINK> element for one that holds the
            // rest of the page, and shows nothing after it; the pages' style
            // sheet link is left out here.
            static const QRegularExpression link(QStringLiteral("<link\\b[^>]*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
            html.remove(link);
            return html;
        }
        return QTextBrowser::loadResource(type, name);
    }
};

}  // namespace

struct HtmlPreview::Engine {};

bool HtmlPreview::browser_engine() { return false; }

// Guarded by view_ rather than engine_, as Engine is empty in this build; the constructor calls
// it.
void HtmlPreview::make_view() {
    if (view_) return;
    auto* text = new TextPreview(this);
    text->setObjectName("html_preview_view");
    view_ = text;
    stack_->addWidget(view_);
    stack_->setCurrentWidget(view_);
    // source_ follows each page the browser shows, links included.
    connect(text, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        source_ = url;
        emit sourceChanged(url);
    });
}

HtmlPreview::~HtmlPreview() = default;

// The text browser loads synchronously, so loaded(true) follows at once and loading_ stays false
// in this build.
void HtmlPreview::show_file(const std::filesystem::path& file) {
    make_view();
    auto* text = static_cast<TextPreview*>(view_);
    const QUrl url = QUrl::fromLocalFile(qpath(file));
    if (text->source().adjusted(QUrl::RemoveFragment) == url)
        text->reload();
    else
        text->setSource(url, QTextDocument::HtmlResource);
    emit loaded(true);
}

// Synchronous: done runs before the call returns.
void HtmlPreview::plain_text(const std::function<void(const QString&)>& done) const {
    done(view_ ? static_cast<QTextBrowser*>(view_)->toPlainText() : QString());
}

QString HtmlPreview::title() const { return view_ ? static_cast<QTextBrowser*>(view_)->documentTitle() : QString(); }

int HtmlPreview::scroll_y() const {
    return view_ ? static_cast<QTextBrowser*>(view_)->verticalScrollBar()->value() : 0;
}

// done always gets an invalid QVariant.
void HtmlPreview::evaluate(const QString&, const std::function<void(const QVariant&)>& done) const { done(QVariant()); }

#endif

// The placeholder is the stack's first widget and stays beneath the view once that is added.
HtmlPreview::HtmlPreview(QWidget* parent) : QWidget(parent) {
    setObjectName("html_preview");
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    // Blank until the first page: the browser engine starts only then.
    auto* blank = new QWidget(this);
    blank->setAutoFillBackground(true);
    blank->setBackgroundRole(QPalette::Base);
    stack_->addWidget(blank);
#ifndef OGL_WEBENGINE
    make_view();
#endif
}

QUrl HtmlPreview::source() const { return source_; }

// Null until make_view has run.
QWidget* HtmlPreview::view() const { return view_; }

}  // namespace ogl::gui
