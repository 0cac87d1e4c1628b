// The D-Bus interface names the media controls answer to, and the error both halves give
// for a method they do not have.
#pragma once

#include <QString>

namespace MprisNames {

inline const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString UnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");

} // namespace MprisNames
