#include "app/gui/qt_text.h"

#include <QFile>

#include "common/cp1251.h"

namespace ogl::gui {

QString qs(std::string_view cp1251_text) {
    const std::string utf8 = cp1251::to_utf8(cp1251_text);
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

std::string cp(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return cp1251::from_utf8(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
}

namespace {

// Length of a valid UTF-8 sequence of two or more bytes at s[i], else 0.
std::size_t utf8_sequence(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else
        return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and code points beyond Unicode are not UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

}  // namespace

QString qs_message(std::string_view bytes) {
    QString out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        // A run of consecutive multi-byte UTF-8 sequences. One sequence alone
        // is read as Windows-1251: a capital letter followed by "»" or "№"
        // forms a valid two-byte sequence, a file name's word rarely is one
        // letter long.
        std::size_t end = i;
        int count = 0;
        while (end < bytes.size()) {
            const std::size_t len = utf8_sequence(bytes, end);
            if (len == 0) break;
            end += len;
            ++count;
        }
        if (count >= 2) {
            out += QString::fromUtf8(bytes.data() + i, static_cast<qsizetype>(end - i));
            i = end;
        } else {
            out += qs(bytes.substr(i, 1));
            ++i;
        }
    }
    return out;
}

QString qpath(const std::filesystem::path& path) { return QFile::decodeName(QByteArray::fromStdString(path.string())); }

std::filesystem::path fspath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

}  // namespace ogl::gui
