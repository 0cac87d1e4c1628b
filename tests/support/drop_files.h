// Drops files on a window as Qt hands a drop over. Qt routes a drop only from a real drag,
// which a headless test has no way to make, so the event goes straight to the window's own
// handling, which turns it into WM_DROPFILES. Answers whether the drop was taken.
#pragma once

#include "platform/window/t_window.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <string>
#include <vector>

inline bool DropFiles(TWindow& window, const std::vector<std::string>& paths) {
    QMimeData mime;
    QList<QUrl> urls;
    // As a file manager puts them in its text/uri-list: the name's bytes, percent-encoded, so
    // that a name that is not UTF-8 comes through too.
    for (const std::string& path : paths)
        urls << QUrl(
            QStringLiteral("file://") +
            QString::fromLatin1(QByteArray(path.data(), static_cast<qsizetype>(path.size()))
                                    .toPercentEncoding("/")));
    mime.setUrls(urls);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    return window.HandleEvent(&drop) && drop.isAccepted();
}
