// The preview "Оглавление в HTML": shows a page the stages wrote. The pages
// are Windows-1251 without a charset declaration, so the browser decodes
// them itself; images ("face/...") resolve beside the page and its anchors
// ("#nomer_1995_05", "#year_1995") scroll within it.
#pragma once

#include <QTextBrowser>
#include <filesystem>

namespace ogl::gui {

class HtmlPreview : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlPreview(QWidget* parent = nullptr);

    // Shows the file, reading it anew even when it is already shown.
    void show_file(const std::filesystem::path& file);

    QVariant loadResource(int type, const QUrl& name) override;
};

}  // namespace ogl::gui
