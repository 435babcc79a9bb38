// The values that template texts take from the open map windows: a field of any data table of any
// map window ("[БД"), an information item of the working set of the active map window ("[ИНФО"),
// the land-use area of a code ("[6ЗЕМ"), an item of the objects selected in the active map window
// ("[ОБЪЕКТ"), and for the expression builder the list of table fields and the layer behind one.
// Each takes the program's host first (templates/host/ReportsHost.h), whose map windows it reads
// through their layers; the expression language reaches them through the evaluators installed at
// start (templates/expressions/FieldEvaluators.h).
//
// Decisions:
// - They never fail: every missing thing (no active map window, a missing working-set layer, an
//   unknown item, table or field, a row number out of range) gives an empty text, and the land-use
//   sum "0.0000".
// - Map windows are visited in the host's order (its main window's); layer and field names compare
//   without regard to case.
// - The scale item "Масштаб" prints "1:" + round(metres per centimetre × 100) of the map object drawn
//   last, so that 12.5 m gives 1:1250; "1:0" while none was drawn.
#pragma once

#include "templates/expressions/FieldEvaluators.h"

#include <QString>

class QComboBox;
class ReportsHost;
class ReportsMapWindow;
class TMapXLayer;
namespace engine {
class MapView;
}

// Body: table "!" field; Rows: whole numbers at "," (positions among all features) or "" (the
// selected features). Values joined by carriage returns.
QString EvalDbField(ReportsHost& Host, const QString& Body, const QString& Rows);
// An information item of the active map window's working set; Rows is not used.
QString EvalInfoItem(ReportsHost& Host, const QString& Name, const QString& Rows);
// An item of the objects selected in the active map window; Rows is not used.
QString EvalObjectItem(ReportsHost& Host, const QString& Name, const QString& Rows);
// The area in hectares ("0.0000") of the working set's land uses whose code begins with Code.
QString EvalLandUseCodeArea(ReportsHost& Host, const QString& Code);
// Adds "layer!field" for every field of every data layer of every map window (a table open in
// several windows once).
void FillDbFieldCombo(ReportsHost& Host, QComboBox* Combo);
// The first map window with a plain data layer of Item's table name; false when none.
bool FindDbLayer(ReportsHost& Host, const QString& Item, ReportsMapWindow*& Form, TMapXLayer*& Layer,
                 engine::MapView*& Map);

// The four evaluators over one host (the program's own when none is given: the template engine's
// host, else the program's, host/ReportsHost.h).
class TReportsFieldEvaluators : public TFieldEvaluators {
public:
    explicit TReportsFieldEvaluators(ReportsHost* Host = nullptr);
    ~TReportsFieldEvaluators() override;
    QString EvalDbField(const QString& Name, const QString& Rows) override;
    QString EvalInfoItem(const QString& Name, const QString& Rows) override;
    QString EvalLandUseCodeArea(const QString& Name) override;
    QString EvalObjectItem(const QString& Name, const QString& Rows) override;

private:
    ReportsHost* host() const;
    ReportsHost* Host_;
};

// Installs the program's evaluators (run by the template library's start).
void InstallTemplateFieldEvaluators();
