// The lines of a template or library file, as the readers of the engine and of every object class
// take them one after another: the file's Windows-1251 bytes decoded whole (every byte to one
// character, so that a file read and written back is unchanged), cut at CR LF, LF or a lone CR.
//
// Usage:
//   TTemplLineReader F;
//   if (!F.Open(path)) ...;
//   QString key, value;
//   while (F.Next(key, value)) { if (key == "End Object") break; ... }
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TTemplLineReader {
public:
    TTemplLineReader() = default;
    explicit TTemplLineReader(const QByteArray& Bytes);
    // The reader of lines already split (a block of a file).
    explicit TTemplLineReader(QStringList Lines) : Lines_(std::move(Lines)) {}

    // Reads the whole file; false when it cannot be opened.
    bool Open(const QString& Path);

    bool AtEnd() const { return Next_ >= Lines_.size(); }
    // The next line ("" at the end).
    QString ReadLine();
    // The next line split into key and value (SplitKeyValue); false at the end.
    bool Next(QString& Key, QString& Value);
    // Lines read so far.
    qsizetype LineNumber() const { return Next_; }
    // Every line of the file.
    const QStringList& Lines() const { return Lines_; }
    // The file's last line ends with a line break (CR LF, LF or CR), as the writer ends every line.
    bool LastLineEnded() const { return LastLineEnded_; }

private:
    void split(const QByteArray& Bytes);

    QStringList Lines_;
    qsizetype Next_ = 0;
    bool LastLineEnded_ = true;
};
