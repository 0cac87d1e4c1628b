// One key of the per-user settings store: named 32-bit numbers and texts.
//
// A key path "software\Maker\Program" is the INI file $XDG_CONFIG_HOME/Maker/Program.conf
// (~/.config when XDG_CONFIG_HOME is unset); its values live in the [General] section and a
// sub-key "software\Maker\Program\Part" in the section [Part]. Value and sub-key names match
// without regard to case. The file is replaced whole when it is written, so a crash or a full
// disk leaves the old file, never half of a new one.
#pragma once

#include "platform/text/max_path.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSettings;
class QString;

class RegistryKey {
public:
    // The longest text a value holds, in bytes.
    static constexpr std::size_t MaxText = MAX_PATH - 1;

    RegistryKey();
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key, creating its folder when needed. False when the folder cannot be made,
    // or the file cannot be read or is not a settings file; the key then stays closed.
    bool Open(std::string_view keyPath);
    bool IsOpen() const { return Settings != nullptr; }

    // False, with value left alone, when the key is closed or the value is absent, is not a
    // number, does not fit 32 bits, or (for texts) is longer than MaxText bytes.
    bool ReadNumber(std::string_view name, std::uint32_t& value) const;
    bool ReadText(std::string_view name, std::string& value) const;
    // The rows of a table kept in QSettings' array form: a section named table holding "size"
    // and the values "1\FIELD", "2\FIELD", .... Each row holds the texts of fields in their
    // order, empty for a value the row lacks. Names match without regard to case. Empty when
    // the key is closed or holds no such table.
    std::vector<std::vector<std::string>>
    ReadTable(std::string_view table, const std::vector<std::string_view>& fields) const;

    // False when the key is closed or the text is longer than MaxText bytes. A write reaches
    // the file at the next Flush or at Close.
    bool WriteNumber(std::string_view name, std::uint32_t value);
    bool WriteText(std::string_view name, std::string_view value);
    // Replaces the table (in the form ReadTable reads) with rows, each holding the texts of
    // fields in their order; an empty list of rows leaves no table. False when the key is
    // closed or a text is longer than MaxText bytes, the table then left as it was.
    bool WriteTable(std::string_view table, const std::vector<std::string_view>& fields,
                    const std::vector<std::vector<std::string>>& rows);

    // Writes what changed to the file; false when it could not be written.
    bool Flush();
    // Flushes and closes; answers the result of the flush (true when nothing was open).
    bool Close();

    // The file behind a key path, for messages and tests; empty for a malformed path.
    static std::string FilePath(std::string_view keyPath);

    // Why the last Open or Flush failed, in the system's words; empty after a success.
    const std::string& FailureReason() const { return Failure; }

private:
    // The stored name that matches name without regard to case, or name itself.
    QString StoredName(std::string_view name) const;
    // The name to write under, with any other spelling of it removed.
    QString NameForWrite(std::string_view name);

    std::unique_ptr<QSettings> Settings;
    std::string Failure;
};
