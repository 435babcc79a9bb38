// The class keys of the ten built-in object classes and the classes they make: the virtual
// constructor of the template model. A file's block "Object = TPoint" makes a TTemplPoint; a key
// that is not built in names a library object (model/TTemplate.h).
//
// Each class joins the table (ObjectClasses.cpp) when it is built; a built-in key whose class is not
// in the table yet is read like an unknown key.
#pragma once

#include "templates/objects/TFileObjInfo.h"
#include "templates/objects/TTemplCustomObject.h"

#include <QString>
#include <QStringList>

using TTemplObjectFactory = TTemplObjectPtr (*)(TTemplateSheet* Template);

// The ten keys in palette order: TPoint, TLine, TRect, TRegion, TMap, TText, TViewer, TPicture,
// TTable, TOutputFile.
const QStringList& BuiltInClassKeys();
bool IsBuiltInClassKey(const QString& ClassKey);
// A new object of a built-in key with Template as owner; none for other keys.
TTemplObjectPtr CreateBuiltInObject(const QString& ClassKey, TTemplateSheet* Template);
// The palette order of a key: 1 (TPoint) to 10 (TOutputFile), 11 for every other key.
int ClassOrder(const QString& ClassKey);
// For sorting palette entries: ClassOrder of A's key minus that of B's.
int CompareByClassOrder(const TFileObjInfo& A, const TFileObjInfo& B);
