// The failure of reading or writing a DMF file. Its text is what callers show: the literal
// "SFileCorrupted" or "SNoDMFFile", or the file's own error (cannot be opened, created, unpacked).
#pragma once

#include <QString>
#include <stdexcept>

class EDmfError : public std::runtime_error {
public:
    explicit EDmfError(const QString& Text) : std::runtime_error(Text.toStdString()), Text_(Text) {}
    const QString& Text() const { return Text_; }

    static inline const QString FileCorrupted = QStringLiteral("SFileCorrupted");
    static inline const QString NoDmfFile = QStringLiteral("SNoDMFFile");

private:
    QString Text_;
};
