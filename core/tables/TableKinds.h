// The kind of a MapInfo table as the program names it (read from the ".tab" header without opening
// the table), the test whether a keyed row still exists, and the refresh of a layer after its files
// changed. The file ages of a layer are taken by TMapXLayer::SaveFileAges.
#pragma once

#include <QByteArray>
#include <QString>

namespace engine {
class Layer;
}

// Kind of a header given as bytes: "Обычная", "Растр", "DBF", "Удаленное соединение",
// "Представление", "Сшитая" or "Неизвестно" (only the first 30 counted lines are examined).
QString TabHeaderKindName(const QByteArray& Header);
// The same for a file; "Неизвестно" when it cannot be read.
void TabFileKindName(const QString& FileName, QString& Kind);
// True when the layer has no live row with this key (any failure counts as missing).
bool IsFeatureKeyMissing(const engine::Layer& Layer, const QString& Key);
// Re-reads the layer's table and its dataset of the same name. On an engine failure: LastMessage,
// the error box when ShowError, and False.
bool RefreshLayer(engine::Layer& Layer, bool ShowError);
