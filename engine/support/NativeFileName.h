// File names as the file system holds them: bytes, which need not be UTF-8 (a name written on a
// Windows machine in its ANSI code page, a name from an old archive). Qt reads every name as UTF-8
// and loses the bytes that are not; here each such byte b is kept as the code point U+DC00 + b
// (U+DC80..U+DCFF, which no valid UTF-8 text holds), so that a name goes from bytes to text and
// back unchanged, and folder and extension work on the text as usual.
//
// Decisions:
// - Valid UTF-8 reads exactly as Qt reads it; only bytes outside a valid sequence are kept raw.
// - Qt's file classes cannot reach a name that holds raw bytes: the file routines below take any
//   name to the system through NativeFileName.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

// The text form of a name as the file system gives it.
QString FileNameFromNative(const QByteArray& Bytes);
// The bytes of a name for the file system: the inverse of FileNameFromNative.
QByteArray NativeFileName(const QString& Name);
// True when Name holds bytes that are not UTF-8 (kept as U+DC80..U+DCFF).
bool HoldsRawBytes(const QString& Name);

// The program's arguments (argv without the program name) as the system gave them.
QStringList NativeArguments(int Argc, const char* const* Argv);

// ---- The file system by native name: any name, raw bytes or not; links are followed ----

bool NativeIsFile(const QString& Path);
bool NativeIsDir(const QString& Path);
// True when anything of that name exists (a broken link does not).
bool NativeExists(const QString& Path);
// True for an existing file that has a write permission bit and that this process may write.
bool NativeIsWritable(const QString& Path);
// Time of the last change in milliseconds since the epoch; -1 when there is no such file.
qint64 NativeModifiedMs(const QString& Path);
// The entries of Folder that are not folders (files, links other than to a folder, broken links
// too), sorted by name; empty when the folder cannot be read.
QStringList NativeFileList(const QString& Folder);
// The same entries from one read of the folder, in the folder's own order, each with its time of
// the last change in milliseconds since the epoch (-1 for a broken link). Without Times every time
// is -1, and only entries the folder does not mark as plain files are looked at one by one (to
// leave out links to folders), which spares a look-up per file in a folder of thousands.
struct NativeFileEntry {
    QString Name;
    qint64 ModifiedMs = -1;
};
QList<NativeFileEntry> NativeFileEntries(const QString& Folder, bool Times = true);
// Opens File (whose own name is not used) on Path. ReadOnly, or WriteOnly (created or
// truncated); false on failure.
bool NativeOpen(QFile& File, const QString& Path, QIODevice::OpenMode Mode);
bool NativeRename(const QString& From, const QString& To);
bool NativeRemove(const QString& Path);
// A hard link To of From; false where the file system has none.
bool NativeLink(const QString& From, const QString& To);
// Copies the whole file From to To (created or truncated) with its permissions; false on any
// failure, and then To is removed.
bool NativeCopy(const QString& From, const QString& To);
