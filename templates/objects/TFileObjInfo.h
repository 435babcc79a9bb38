// One entry of the object palette: an object library file (".peo") or a standard object file
// (".pes") of the Objs folder, as its first lines describe it (objects/ObjectLibraryFile.h), or the
// built-in group entry. Library objects keep a shared handle to their entry, so that listing the
// libraries again never leaves an object without its entry.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

struct TFileObjInfo {
    QString FileName;    // relative to the Objs folder; empty for the built-in group entry
    QString Caption;     // shown in the palette
    QString ClassName;   // the class key
    int ImageIndex = -1; // palette icon; -1 when none
    QStringList Types;   // the type names the file offers
};

using TFileObjInfoPtr = std::shared_ptr<const TFileObjInfo>;
using TFileObjInfoList = QList<TFileObjInfoPtr>;
