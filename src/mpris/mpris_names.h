// The D-Bus interface names the media controls answer to, shared by their two halves.
#pragma once

#include <QString>

namespace MprisNames {

inline const QString RootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");

} // namespace MprisNames
