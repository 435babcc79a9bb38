// What reading DMF bytes says: the text of the error the reader raises, "" when it reads them.
#pragma once

#include "exchange/dmf/file/DmfReader.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QByteArray>
#include <QString>

inline QString DmfReadError(TVectorMap& Map, const QByteArray& Bytes)
{
    try {
        DmfReader(Map).ReadBytes(Bytes);
    } catch (const EDmfError& e) {
        return e.Text();
    }
    return QString();
}
