/*
 * Converts between the program's byte strings and QString: text is decoded by what its bytes are
 * and returns as UTF-8, while paths use Qt's file-name coding.
 */
#include "platform/text/display_text.h"

#include "platform/text/utf8.h"

#include <QFile>
#include <QStringDecoder>

QString DisplayText(std::string_view bytes) {
    return DecodedText(bytes, Utf8::IsValid(bytes));
}

QString DecodedText(std::string_view bytes, bool utf8) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (utf8)
        return QString::fromUtf8(bytes.data(), size);
    QStringDecoder cp932("CP932");
    // Qt may have no CP932 decoder on a system; Latin-1 still gives one character for each byte.
    if (!cp932.isValid())
        return QString::fromLatin1(bytes.data(), size);
    return cp932.decode(QByteArrayView(bytes.data(), size));
}

std::string JoinedText(std::initializer_list<std::string_view> parts) {
    QString text;
    for (std::string_view part : parts)
        text += DisplayText(part);
    return TextBytes(text);
}

std::string TextBytes(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

QString PathToQt(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}

std::string PathFromQt(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::string PathFromUrl(const QUrl& url) {
    // With a host part the path would name a file elsewhere, so it is refused too.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return {};
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; %83%5C becomes the bytes
    // 83 5C.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}
