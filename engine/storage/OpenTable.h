// A table storage shared by every layer that shows the same file, in any map (one working copy
// open in several map views). The revision grows with every write, so that each layer knows
// when its spatial index must be rebuilt.
#pragma once

#include "engine/storage/TableStorage.h"

#include <QString>
#include <functional>
#include <memory>

namespace engine {

struct OpenTable {
    std::shared_ptr<TableStorage> Storage;
    QString Key; // canonical path, or a ForKey key; empty for tables in memory
    quint64 Revision = 1;

    // The shared table of a file: the one already open (by any layer of any map) or a new one
    // from `open`, which throws MapEngineError when the file cannot be opened.
    static std::shared_ptr<OpenTable> ForFile(const QString& path,
                                                const std::function<std::shared_ptr<TableStorage>()>& open);
    // The same for a table that is not a file (a table of a database server): `key` names it
    // exactly (no path canonicalisation) and must not look like a path (e.g. "remote:...").
    static std::shared_ptr<OpenTable> ForKey(const QString& key,
                                               const std::function<std::shared_ptr<TableStorage>()>& open);
    // True while some layer holds the table of this file.
    static bool IsOpen(const QString& path);
    // A table not shared through the registry (memory tables).
    static std::shared_ptr<OpenTable> Own(std::shared_ptr<TableStorage> storage);
    // Canonical key of a path (absolute, cleaned; file names compared ignoring case).
    static QString KeyOf(const QString& path);
};

} // namespace engine
