// The kind of a MapInfo table as the program names it (read from the ".tab" header without opening
// the table), the test whether a keyed row still exists, and the refresh of a layer after its files
// changed. The file ages of a layer are taken by TMapXLayer::SaveFileAges.
#pragma once

#include <QByteArray>
#include <QString>

namespace engine {
class Layer;
}

// What a ".tab" file describes, read from its header (only the first 30 counted lines are examined).
enum class TableKind {
    Unknown,  // "Неизвестно": no header line tells, or the file cannot be read
    Native,   // "Обычная"
    Raster,   // "Растр"
    Dbf,      // "DBF"
    Remote,   // "Удаленное соединение"
    View,     // "Представление"
    Seamless, // "Сшитая"
};

TableKind TabHeaderKind(const QByteArray& Header);
// The same for a file; Unknown when it cannot be read.
TableKind TabFileKind(const QString& FileName);
// The kind as the program names it to the user (the captions above).
QString TableKindCaption(TableKind Kind);

// The caption of a header's kind, and of a file's.
QString TabHeaderKindName(const QByteArray& Header);
void TabFileKindName(const QString& FileName, QString& Kind);
// True when the layer has no live row with this key (any failure counts as missing).
bool IsFeatureKeyMissing(const engine::Layer& Layer, const QString& Key);
// Re-reads the layer's table and its dataset of the same name. On an engine failure: LastMessage,
// the error box when ShowError, and False.
bool RefreshLayer(engine::Layer& Layer, bool ShowError);
