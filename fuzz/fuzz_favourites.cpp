// Favourites-file reader of the open dialog: any bytes must read without a crash into non-empty
// folders, and what is written from them must read back to the same folders.
#include "app/open/Favourites.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList folders = ParseFavourites(bytes);
    for (const QString& folder : folders)
        if (folder.isEmpty())
            std::abort();
    if (ParseFavourites(FavouritesBytes(folders)) != folders)
        std::abort();
    return 0;
}
