#pragma once
// Settings files in the classic INI form ("[section]" and "key=value" lines):
// - sections and keys are matched without regard to case; the first matching
//   section and key win;
// - keys and values are trimmed; a value in matching quotes loses the quotes;
// - every read looks at the file as it is now, every write goes straight to the
//   file (replaced as a whole, never left half-written); lines the write does not
//   touch (other sections, keys, comments) stay as they were;
// - the file is GBK text; written lines end in CR LF;
// - numbers: a value that is not a number gives the default; integers may be
//   written 0x.. or $.. in hexadecimal; Booleans are 0/1 (any other integer
//   reads as true); reals use '.'.
#include <QString>
#include <QStringList>

namespace tovix::text {

class IniFile {
public:
    explicit IniFile(const QString &path);

    const QString &fileName() const { return path_; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    double readFloat(const QString &section, const QString &key, double def = 0.0) const;

    // Each returns false when the file cannot be written.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);
    bool writeFloat(const QString &section, const QString &key, double value);

    // Keys of the section in file order.
    QStringList readSection(const QString &section) const;
    // "key=value" lines of the section in file order.
    QStringList readSectionValues(const QString &section) const;
    // Names of all sections in file order.
    QStringList readSections() const;
    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;

    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

private:
    QString path_;
};

} // namespace tovix::text
