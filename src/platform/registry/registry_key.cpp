#include "platform/registry/registry_key.h"

#include "platform/text/utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <filesystem>
#include <system_error>

namespace {

struct KeyLocation {
    QString File;  // the INI file
    QString Group; // the section of a sub-key, empty for the key's own values
};

// "software\Maker\Program[\Sub...]" to its file and section.
bool Locate(std::string_view keyPath, KeyLocation& location) {
    const QString path = QString::fromUtf8(keyPath.data(), static_cast<qsizetype>(keyPath.size()));
    const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.size() < 3 || parts[0].compare(QLatin1String("software"), Qt::CaseInsensitive) != 0)
        return false;
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char('/')))
            return false;
    }
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        return false;
    location.File =
        base + QLatin1Char('/') + parts[1] + QLatin1Char('/') + parts[2] + QLatin1String(".conf");
    location.Group = parts.mid(3).join(QLatin1Char('/'));
    return true;
}

// A settings file holds text: a file with NUL bytes or broken UTF-8 is something else, and
// we leave it alone rather than read it as an empty store and then write over it. Answers
// why the file cannot be used, or an empty text.
std::string UnusableSettingsFile(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString().toStdString();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return in.errorString().toStdString();
    if (bytes.contains('\0') ||
        !Utf8::IsValid(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
        return "not a settings file (it holds something other than text); left as it is";
    return {};
}

// A number as a user may type it: decimal with an optional sign, or hexadecimal after "0x"
// (the colours are 0x00BBGGRR). A leading zero is not octal: "010" is ten.
qlonglong ParseNumber(const QString& text, bool& ok) {
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = trimmed.mid(2);
        ok = !digits.isEmpty() && digits.size() <= 8 && !digits.startsWith(QLatin1Char('+')) &&
             !digits.startsWith(QLatin1Char('-'));
        return ok ? static_cast<qlonglong>(digits.toULongLong(&ok, 16)) : 0;
    }
    return trimmed.toLongLong(&ok, 10);
}

// Why a settings file cannot be replaced: the folder is read-only, the disk is full...
std::string WhyNotWritten(const QString& file) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString().toStdString();
    out.cancelWriting();
    return "the file could not be written";
}

// Resolves each level of a sub-key path against the groups already stored, ignoring case.
QString MatchGroup(QSettings& settings, const QString& group) {
    QStringList resolved;
    for (const QString& level : group.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QString name = level;
        for (const QString& stored : settings.childGroups()) {
            if (stored.compare(level, Qt::CaseInsensitive) == 0) {
                name = stored;
                break;
            }
        }
        resolved << name;
        settings.beginGroup(name);
    }
    for (qsizetype i = 0; i < resolved.size(); ++i)
        settings.endGroup();
    return resolved.join(QLatin1Char('/'));
}

} // namespace

RegistryKey::RegistryKey() = default;

RegistryKey::~RegistryKey() {
    Close();
}

std::string RegistryKey::FilePath(std::string_view keyPath) {
    KeyLocation location;
    if (!Locate(keyPath, location))
        return {};
    return QFile::encodeName(location.File).toStdString();
}

bool RegistryKey::Open(std::string_view keyPath) {
    Close();
    Failure.clear();
    KeyLocation location;
    if (!Locate(keyPath, location)) {
        Failure = "no settings key " + std::string(keyPath);
        return false;
    }
    const QFileInfo info(location.File);
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(info.absolutePath()).toStdString(),
                                        error);
    if (error) {
        Failure = "its folder cannot be made: " + error.message();
        return false;
    }
    if (info.exists() && !info.isFile()) {
        Failure = "it is not a file";
        return false;
    }
    if (info.exists())
        Failure = UnusableSettingsFile(location.File);
    if (!Failure.empty())
        return false;
    auto settings = std::make_unique<QSettings>(location.File, QSettings::IniFormat);
    // An access error here is Qt failing to write what an earlier key of this run could not:
    // the file itself was read above, and those values stay with the key for the run.
    if (settings->status() == QSettings::FormatError) {
        Failure = "not a settings file";
        return false;
    }
    if (!location.Group.isEmpty())
        settings->beginGroup(MatchGroup(*settings, location.Group));
    Settings = std::move(settings);
    return true;
}

QString RegistryKey::StoredName(std::string_view name) const {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (const QString& stored : Settings->childKeys()) {
        if (stored.compare(wanted, Qt::CaseInsensitive) == 0)
            return stored;
    }
    return wanted;
}

QString RegistryKey::NameForWrite(std::string_view name) {
    // The newest spelling of a name replaces the old one, so the key never holds two values
    // that a reader would take for the same.
    const QString stored = StoredName(name);
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    if (stored != wanted)
        Settings->remove(stored);
    return wanted;
}

bool RegistryKey::ReadNumber(std::string_view name, std::uint32_t& value) const {
    if (!Settings)
        return false;
    const QVariant stored = Settings->value(StoredName(name));
    if (!stored.isValid())
        return false;
    bool ok = false;
    const qlonglong number = ParseNumber(stored.toString(), ok);
    if (!ok || number < INT32_MIN || number > UINT32_MAX)
        return false;
    value = static_cast<std::uint32_t>(number);
    return true;
}

bool RegistryKey::ReadText(std::string_view name, std::string& value) const {
    if (!Settings)
        return false;
    const QVariant stored = Settings->value(StoredName(name));
    if (!stored.isValid())
        return false;
    // Texts that are not UTF-8 are kept as raw bytes, so a path comes back byte for byte.
    const QByteArray bytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                                      : stored.toString().toUtf8();
    if (static_cast<std::size_t>(bytes.size()) > MaxText)
        return false;
    value.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

std::vector<std::vector<std::string>>
RegistryKey::ReadTable(std::string_view table, const std::vector<std::string_view>& fields) const {
    std::vector<std::vector<std::string>> rows;
    if (!Settings)
        return rows;
    const QString wanted = QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size()));
    QString stored;
    for (const QString& group : Settings->childGroups()) {
        if (group.compare(wanted, Qt::CaseInsensitive) == 0)
            stored = group;
    }
    if (stored.isEmpty())
        return rows;
    // QSettings' own array reader wants "size" spelled so; a hand-made file may not be.
    Settings->beginGroup(stored);
    std::uint32_t size = 0;
    ReadNumber("size", size);
    // Rows are numbered from 1; a size far beyond the rows there (a typing slip) ends at them.
    size =
        std::min<std::uint32_t>(size, static_cast<std::uint32_t>(Settings->childGroups().size()));
    for (std::uint32_t i = 1; i <= size; ++i) {
        Settings->beginGroup(QString::number(i));
        std::vector<std::string> row;
        for (std::string_view field : fields) {
            std::string value;
            ReadText(field, value);
            row.push_back(std::move(value));
        }
        Settings->endGroup();
        rows.push_back(std::move(row));
    }
    Settings->endGroup();
    return rows;
}

bool RegistryKey::WriteNumber(std::string_view name, std::uint32_t value) {
    if (!Settings)
        return false;
    // Written in the form the value has in the file: a colour typed as 0x00BBGGRR stays hex,
    // and a value typed as -1 stays -1 rather than becoming 4294967295.
    const QString wanted = NameForWrite(name);
    const QString stored = Settings->value(wanted).toString().trimmed();
    QString text = QString::number(value);
    if (stored.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        text = QStringLiteral("0x%1")
                   .arg(value, 8, 16, QLatin1Char('0'))
                   .toUpper()
                   .replace(QLatin1String("0X"), QLatin1String("0x"));
    else if (stored.startsWith(QLatin1Char('-')) && value > INT32_MAX)
        text = QString::number(static_cast<std::int32_t>(value));
    Settings->setValue(wanted, text);
    return true;
}

bool RegistryKey::WriteText(std::string_view name, std::string_view value) {
    if (!Settings || value.size() > MaxText)
        return false;
    const auto size = static_cast<qsizetype>(value.size());
    const QString wanted = NameForWrite(name);
    if (Utf8::IsValid(value))
        Settings->setValue(wanted, QString::fromUtf8(value.data(), size));
    else
        Settings->setValue(wanted, QByteArray(value.data(), size));
    return true;
}

bool RegistryKey::WriteTable(std::string_view table, const std::vector<std::string_view>& fields,
                             const std::vector<std::vector<std::string>>& rows) {
    if (!Settings)
        return false;
    for (const auto& row : rows) {
        for (const std::string& text : row) {
            if (text.size() > MaxText)
                return false;
        }
    }
    const QString wanted = QString::fromUtf8(table.data(), static_cast<qsizetype>(table.size()));
    // Every spelling of the table goes, so that a reader never meets two.
    for (const QString& group : Settings->childGroups()) {
        if (group.compare(wanted, Qt::CaseInsensitive) == 0)
            Settings->remove(group);
    }
    if (rows.empty())
        return true;
    Settings->beginWriteArray(wanted, static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Settings->setArrayIndex(static_cast<int>(i));
        for (std::size_t f = 0; f < fields.size() && f < rows[i].size(); ++f) {
            const std::string& text = rows[i][f];
            const QString name =
                QString::fromUtf8(fields[f].data(), static_cast<qsizetype>(fields[f].size()));
            const auto size = static_cast<qsizetype>(text.size());
            if (Utf8::IsValid(text))
                Settings->setValue(name, QString::fromUtf8(text.data(), size));
            else
                Settings->setValue(name, QByteArray(text.data(), size));
        }
    }
    Settings->endArray();
    return true;
}

bool RegistryKey::Flush() {
    if (!Settings)
        return false;
    Settings->sync();
    if (Settings->status() == QSettings::NoError)
        return true;
    Failure = WhyNotWritten(Settings->fileName());
    return false;
}

bool RegistryKey::Close() {
    if (!Settings)
        return true;
    const bool flushed = Flush();
    Settings.reset();
    return flushed;
}
