// The document types of the open dialog: the items of its type box, the file masks each lists and
// the text of the "Тип" column. An item lists every block whose key mask occurs in its text, so an
// item may list the files of several blocks ("*.tifw" holds "*.tif": world files and rasters).
#pragma once

#include <QList>
#include <QString>

struct TOpenDocumentType {
    QString Text;     // the item of the type box
    QString Masks;    // ";"-separated masks of the files listed
    QString KeyMask;  // the block is listed when the chosen item's text holds it
    QString TypeText; // the "Тип" column; the tables' block names cadastre files on its own
};

// The 14 types in the order of the type box.
const QList<TOpenDocumentType>& OpenDocumentTypes();
// The blocks (indexes into OpenDocumentTypes) listed for the item text ItemText, in table order.
QList<int> OpenDocumentBlocks(const QString& ItemText);
// The "Тип" column of FileName listed by Block: "Кадастр" for a table titled "cadastre".
QString OpenDocumentTypeText(int Block, const QString& FileName);
