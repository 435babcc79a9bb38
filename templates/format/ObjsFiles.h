// The files that templates and object libraries name (a background picture, the file of a picture or
// document object and its backup copy) and the files of the engine itself: all of them lie in the
// program's Objs folder.
//
// Decisions:
// - A name read from a file resolves only inside the Objs folder: "\" is read as "/", the name is
//   looked up without regard to case (engine/support/FileNoCase.h, one folder level at a time), and an
//   absolute name, a drive letter or a ".." step counts as no file, so that a template from elsewhere
//   never reaches a file outside the folder.
#pragma once

#include <QString>

// The Objs folder of the run (GlobalVar).
QString ObjsDir();
// Objs folder + "/" + a name the program itself gives (a template or library file of a listing).
QString ObjsPath(const QString& FileName);
// The path in the Objs folder of a name read from a template or library file, found without regard to
// case; "" when the name is empty, absolute or climbs out of the folder. The file need not exist.
QString ObjsFileFromValue(const QString& Value);
// "Ошибка доступа к файлу: "<FileName>"": the message of a template or library file that cannot be
// read or written.
QString FileAccessMessage(const QString& FileName);
