// Texts cross from bytes to the screen here. Our texts and file names are UTF-8 bytes, but
// song titles and play-list titles made on Windows are often Shift-JIS (CP932): bytes that are
// valid UTF-8 are read as UTF-8 and anything else as CP932.
#pragma once

#include <QString>
#include <QUrl>
#include <initializer_list>
#include <string>
#include <string_view>

// Bytes to a text for display.
QString DisplayText(std::string_view bytes);

// Bytes of a known code to a text: UTF-8, else CP932. For texts decoded as a whole and shown
// in parts (a song's words, syllable by syllable).
QString DecodedText(std::string_view bytes, bool utf8);

// Texts from different places joined for display (a Shift-JIS title beside a UTF-8 file
// name): each part is decoded on its own, and the whole comes back as UTF-8 bytes.
std::string JoinedText(std::initializer_list<std::string_view> parts);

// A text typed by the user back to bytes (UTF-8).
std::string TextBytes(const QString& text);

// Paths stay bytes; these are the Qt edge for them.
QString PathToQt(std::string_view path);
std::string PathFromQt(const QString& path);
// The bytes of a local file's address (file:///...): a name that is not UTF-8 (Shift-JIS, say)
// stays percent-encoded in the address, and is decoded to its bytes, not through text. Empty
// for an address of another kind.
std::string PathFromUrl(const QUrl& url);
