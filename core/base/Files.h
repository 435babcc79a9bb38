// Files and folders: quiet existence tests, names and the "*"-hex stored form of file names,
// listings, deleting folder trees, free file names, and downloading a URL into a file. Other
// programs, the desktop and the trash are platform/Shell.h.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Polled by FindFilesRecursive after each file; true stops the search. False at start.
extern bool AbortSearch;

// ---- Tests and names ----
// Names are taken as the file system holds them, bytes that are not UTF-8 too
// (engine/support/NativeFileName.h).

bool DirectoryExistsQuiet(const QString& Dir);
// True for an existing file (a folder is not a file).
bool FileExistsQuiet(const QString& FileName);
// Size in bytes; 0 when the file cannot be opened for reading.
qint64 FileSizeOf(const QString& FileName);
// Every trailing "/" or "\" removed; the root "/" stays.
QString RemoveTrailingBackslash(const QString& Path);
// One "/" appended unless the path ends with a separator; an empty path stays empty.
QString AddTrailingBackslash(const QString& Path);

// Bytes as upper-case hexadecimal digit pairs.
QString BytesToHex(const QByteArray& Bytes);
// Pairs read from the start; a pair that is not a hexadecimal number is skipped, an odd last
// character ignored.
QByteArray HexToBytes(const QString& Hex);
// ToHex: the text's bytes (UTF-8) as hexadecimal pairs. Otherwise the pairs decoded into bytes and the
// bytes read as UTF-8, or as Windows-1251 when they are not valid UTF-8 (texts written on Windows).
QString HexConvert(const QString& S, bool ToHex);
// A name beginning with "*": the rest is the hexadecimal form of the path's bytes; others unchanged.
// Bytes that are not UTF-8 name the file of those very bytes when there is one (see
// engine/support/NativeFileName.h), else they are read as Windows-1251 (names stored on Windows).
QString DecodeFileName(const QString& S);
// The stored form of a path: "*" + its bytes (as the file system holds them) in hexadecimal.
QString EncodeFileName(const QString& Path);
// A text naming files, for the eyes: bytes of names that are not UTF-8 (see
// engine/support/NativeFileName.h) read as Windows-1251, the code page such names come from.
QString ReadableFileName(const QString& Text);

// The same file name in either text, without regard to case: the program's own files are found so,
// because Windows users share the folders.
bool SameFileName(const QString& A, const QString& B);
// The decoded name without its extension (the last "." of the file name); folders stay as they are.
QString RemoveFileExt(const QString& FileName);
// The decoded name without folder and extension, lower case unless KeepCase.
QString ExtractFileTitle(const QString& FileName, bool KeepCase);
// The decoded name's extension with its dot, lower case; "" when none.
QString FileExtLower(const QString& FileName);
// * / : ? \ | become "_", double and single quotes "`".
QString MakeSafeFileName(const QString& S);
// Folder + "/" + name up to its last "." + Sep + N + extension, for the first N = 2, 3, ... that does
// not exist. FileName itself is not tested.
QString NextFreeFileName(const QString& FileName, const QString& Sep);

// ---- Listing and deleting ----

// Files (not folders) of Dir matching each ";"-separated mask in turn (case-insensitive, "*.*" is
// every file), with Dir in front when WithPath; sorted without regard to case. Empty for a missing
// folder. A file matching two masks appears twice.
QStringList ListFolderFiles(const QString& Dir, const QString& Masks, bool WithPath);
// The indexes of the Names matching each ";"-separated mask in turn, as ListFolderFiles matches
// them (in the order of Names per mask; a name matching two masks appears twice).
QList<int> MatchFileNames(const QStringList& Names, const QString& Masks);
// Creates the folder Name inside Dir. Name must be one name: empty, "." , ".." or a name holding "/"
// creates nothing. False when nothing was created (an existing folder of that name included).
bool MakeSubFolder(const QString& Dir, const QString& Name);
// Deletes every file of Dir, ignoring failures; sub-folders stay.
void DeleteFolderFiles(const QString& Dir);
// Deletes Dir with all its content, read-only files too. Links are removed, never followed, so
// nothing outside Dir is touched. True when Dir is gone (also when it did not exist).
bool DeleteFolderTree(const QString& Dir);
// The files of a folder tree matching the ";"-separated masks: first the folder's own (per mask), then
// each sub-folder's, as Dir/name with WithPath, else as Prefix + relative path. Linked folders are
// not entered. Stops with what it has when AbortSearch becomes true. Not sorted across folders.
QStringList FindFilesRecursive(const QString& Dir, const QString& Masks, const QString& Prefix,
                               bool WithPath);

// Writes Bytes as the whole of FileName through a temporary file renamed over it, so that the old
// file stays whole until the new one is; false (the old file kept) when it cannot be written.
bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes);

// A file in the text editor of the settings (INTERFACE TextEditor: started with the file's path as
// its one argument), else in the desktop's program for it. Parent (may be nullptr) owns the boxes.
void OpenInTextEditor(QWidget* Parent, const QString& Path);

// ---- Downloading ----

// Downloads Url into FileName (replaced only when the whole body has arrived). False when the URL
// cannot be opened or answers with an HTTP error (LastMessage says why); a failure while writing or
// reading is also shown in an error box.
bool DownloadUrlToFile(const QString& Url, const QString& FileName);
