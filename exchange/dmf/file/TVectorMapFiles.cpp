// The file members of TVectorMap live beside the reader and writer, so that the model includes
// nothing of the file format.
#include "exchange/dmf/file/DmfReader.h"
#include "exchange/dmf/file/DmfWriter.h"
#include "exchange/dmf/model/TVectorMap.h"

void TVectorMap::LoadFromFile(const QString& FileName)
{
    DmfReader(*this).Read(FileName);
}

void TVectorMap::LoadWithoutObjects(const QString& FileName, bool CountObjects)
{
    DmfReader(*this, CountObjects ? DmfObjects::Counted : DmfObjects::Passed).Read(FileName);
}

void TVectorMap::SaveToFile(const QString& FileName, int CompressionLevel) const
{
    DmfWriter(*this).Write(FileName, CompressionLevel);
}
