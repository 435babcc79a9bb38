// File names as the file system holds them: bytes, which need not be UTF-8 (a name written on a
// Windows machine in its ANSI code page, a name from an old archive). Qt reads every name as UTF-8
// and loses the bytes that are not; here each such byte b is kept as the code point U+DC00 + b
// (U+DC80..U+DCFF, which no valid UTF-8 text holds), so that a name goes from bytes to text and
// back unchanged, and folder and extension work on the text as usual.
//
// Decisions:
// - Valid UTF-8 reads exactly as Qt reads it; only bytes outside a valid sequence are kept raw.
// - Qt's file classes cannot reach a name that holds raw bytes: such a path goes to the system
//   through NativeFileName.
#pragma once

#include <QByteArray>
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

// True for an existing regular file (links followed), whatever bytes its name holds.
bool NativeIsFile(const QString& Path);
// True when anything of that name exists (a link too, even a broken one).
bool NativeExists(const QString& Path);
