// The peers of the DMF benchmarks read the files' bytes themselves: a whole file, a little-endian
// 32-bit integer and an 80-bit extended value at a byte position.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace bench {

inline std::int32_t i32(const char* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline double extToDouble(const char* p)
{
    std::uint64_t m;
    std::memcpy(&m, p, 8);
    const int se = std::uint8_t(p[8]) | (std::uint8_t(p[9]) << 8);
    if ((se & 0x7FFF) == 0)
        return 0;
    const double v = std::ldexp(double(m), (se & 0x7FFF) - 16383 - 63);
    return (se & 0x8000) ? -v : v;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace bench
