#include "app/gui/html_preview.h"

#include <QDesktopServices>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

#include "app/gui/qt_text.h"

namespace ogl::gui {

HtmlPreview::HtmlPreview(QWidget* parent) : QTextBrowser(parent) {
    setObjectName("html_preview");
    // Anchors and other pages open here; anything else (a DjVu file of the
    // archive) goes to the user's program for it.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
            scrollToAnchor(link.fragment());
            return;
        }
        const QUrl target = source().resolved(link);
        const QString path = target.path().toLower();
        if (target.isLocalFile() && (path.endsWith(".htm") || path.endsWith(".html")))
            setSource(target, QTextDocument::HtmlResource);
        else
            QDesktopServices::openUrl(target);
    });
}

void HtmlPreview::show_file(const std::filesystem::path& file) {
    const QUrl url = QUrl::fromLocalFile(qpath(file));
    if (source().adjusted(QUrl::RemoveFragment) == url)
        reload();
    else
        setSource(url, QTextDocument::HtmlResource);
}

QVariant HtmlPreview::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
        QFile file(name.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) return QString();
        const QByteArray bytes = file.readAll();
        QString html = qs(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        // The browser takes a <LINK> element for one that holds the rest of
        // the page, and shows nothing after it; the pages' style sheet link
        // is left out of the preview.
        static const QRegularExpression link(QStringLiteral("<link\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
        html.remove(link);
        return html;
    }
    return QTextBrowser::loadResource(type, name);
}

}  // namespace ogl::gui
