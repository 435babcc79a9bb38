// The pixel size of an image file read from its header by the file's extension, without decoding
// the picture: PNG, GIF, JPEG, TIFF, MrSID, ECW, JPEG 2000, BMP (and WMF where the platform reads it).
#pragma once

#include <QByteArray>
#include <QString>

// False, with Width and Height 0, when the size cannot be told (unknown extension, unreadable or
// short file, a header that does not match, a size beyond the integer range).
bool GetImageSize(const QString& FileName, int& Width, int& Height);
// The same on the bytes of a file's beginning, for the header formats; Ext in lower case with the dot.
bool ImageSizeFromHeader(const QString& Ext, const QByteArray& Data, int& Width, int& Height);
