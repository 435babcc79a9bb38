// remote.ini: any bytes read into connections; what is written back holds no password and reads
// back to the same connections.
#include "core/remote/RemoteConnections.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<TRemoteConnection> read = ParseRemoteIni(bytes);
    const QByteArray written = RemoteIniText(read);
    const QList<TRemoteConnection> again = ParseRemoteIni(written);
    if (again.size() > read.size())
        std::abort();
    for (const TRemoteConnection& c : again)
        if (!c.Password.isEmpty())
            std::abort(); // a password never goes into the file
    // Connections whose kind and server hold no separator survive the round trip whole.
    qsizetype j = 0;
    for (const TRemoteConnection& c : read) {
        if (c.Kind.contains(u':') || c.Server.contains(u':') || c.Kind.contains(u'\n') ||
            c.Server.contains(u'\n') || c.Kind.contains(u'\r') || c.Server.contains(u'\r'))
            return 0;
        if ((c.Kind + c.Server).trimmed().isEmpty() && c.User.isEmpty() && c.Database.isEmpty() &&
            !c.KeepPassword)
            return 0; // a line of nothing but separators may read as a blank one
        if (j >= again.size())
            std::abort();
        const TRemoteConnection& b = again[j++];
        if (b.Kind != c.Kind || b.Server != c.Server || b.User != c.User || b.Database != c.Database ||
            b.KeepPassword != c.KeepPassword)
            std::abort();
    }
    return 0;
}
