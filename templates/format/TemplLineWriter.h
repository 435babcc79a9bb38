// The lines of a template or library file being written: "key = value" lines and plain lines, each
// ended by CR LF (a line break inside a value is written as a blank), encoded in Windows-1251 (a character
// the code page lacks becomes "?"), and put in place at once with SaveTo, which writes a temporary file
// beside the target and renames it over the old one, so that a failed save leaves the old file as it was.
#pragma once

#include <QByteArray>
#include <QString>

class TTemplLineWriter {
public:
    // Key + " = " + Value; an empty value keeps its blank ("Key = ").
    void WriteValue(const QString& Key, const QString& Value);
    void WriteValue(const QString& Key, int Value);
    void WriteLine(const QString& Line);

    const QByteArray& Bytes() const { return Bytes_; }
    // Replaces Path with the lines written; false when it cannot be written or put in place.
    bool SaveTo(const QString& Path) const;

private:
    QByteArray Bytes_;
};
