// The loop the commands that make objects from a table's columns share: every record of the
// source table in turn under the progress window, with the map's drawing held.
#pragma once

#include <QList>
#include <QString>

#include <functional>

class TFormMainMap;
namespace engine {
class Feature;
class Layer;
} // namespace engine

// Runs Each over every record of Source; "Стоп" ends the loop, keeping what was made. The tables in
// Written bring their files up to date once, at the end, instead of after every record. The map's
// numeric coordinate system is put back before each record and at the end. A failure shows
// "Операция: " + Operation + "\r" + the reason.
void RunOverSourceRecords(TFormMainMap& M, engine::Layer& Source, const QList<engine::Layer*>& Written,
                          const QString& Operation, const std::function<void(engine::Feature&)>& Each);
