// Reads one file out of a zip package (an ODF document), independently of the office that wrote
// it: the central directory, then the stored or deflated entry.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace testsupport {

// The bytes of entry Name of the zip file Path; none when the file or the entry is missing or broken.
std::optional<QByteArray> ZipEntry(const QString& Path, const QString& Name);

} // namespace testsupport
