#pragma once
// Read-only access to a Windows-style settings file (config.ini): "[Section]" lines,
// then "Key=Value" lines; section and key names compared without regard to case;
// text in code page 1251. The file is read once at construction.
#include <QHash>
#include <QString>

class TIniFile {
public:
    // hostPath: the file on disk. A missing file is an empty settings file.
    // A file that exists but cannot be read (or is unreasonably large) throws ED.
    explicit TIniFile(const QString &hostPath);

    // The value with blanks around it removed, and one pair of enclosing double
    // quotes removed; `def` when the section or key is missing.
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // `def` when the key is missing or its value is not a whole 32-bit number.
    int ReadInteger(const QString &section, const QString &key, int def) const;

    // The whole-number rule on its own: optional sign, decimal digits, 32-bit range.
    static bool ParseInteger(const QString &text, int &value);

private:
    QHash<QString, QHash<QString, QString>> sections_; // lower-case names
};
