/*
 * Completes the stored rows of the selected adjoining owners, one owner at a time. RepairAdjoiners
 * checks the selection and the layer, reduces the selected rows to distinct obj_id values and
 * drives one TOwnerRepair per value. Read has to run first: it records in TOwnerState which kinds
 * of row exist, the owner's own values and the strip, and Remake and Number act only on what that
 * state shows as missing. Those two report errors through Step and carry on, whereas a failed Read
 * drops the owner and the loop moves to the next one.
 */
#include "cadastre_tools/adjoiners/AdjoinerRepair.h"

#include "app/mapwindow/MapWindowContext.h"
#include "cadastre/CadastreSettings.h"
#include "cadastre/CatalogueQueries.h"
#include "cadastre_tools/adjoiners/AdjoinerGeometry.h"
#include "cadastre_tools/adjoiners/AdjoinerRecord.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/FeatureGeometry.h"
#include "core/geometry/MathOp.h"
#include "core/layers/LayerLookup.h"
#include "core/layers/MapXLayer.h"
#include "core/layers/NoLayer.h"
#include "core/layers/WorkLayers.h"
#include "core/settings/MapGlobal.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/condition/Variables.h"

namespace {

const QString AdjoinerTable = QStringLiteral("smezhiniki_cdb");
const QString PointTable = QStringLiteral("tohki_cdb");

QString Reason(const std::exception& E)
{
    return QString::fromUtf8(E.what());
}

// Runs Step; a failure shows "Операция: " + Operation + "\r" and the reason (the reason alone
// without an operation).
template <typename F> void Step(const QString& Operation, F Run)
{
    try {
        Run();
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ошибка"), Operation.isEmpty() ? Reason(e)
                                                                : QStringLiteral("Операция: ") + Operation +
                                                                      QLatin1Char('\r') + Reason(e));
    }
}

// Continues the line From to To past To by Distance: From (0, 0), To (10, 0) and Distance 3 give
// (13, 0). Swapping the two points would put the result at the other end. The result starts as a
// copy of To, so the members of TMapPoint that are not coordinates are filled too.
TMapPoint Along(const TMapPoint& From, const TMapPoint& To, double Distance)
{
    TMapPoint p = To;
    OffsetPointAlong(2, p.X, p.Y, From.X, From.Y, To.X, To.Y, To.X, To.Y, Distance);
    return p;
}

// What the repair finds of one owner.
struct TOwnerState {
    TAdjoinerOwner Owner;
    TDinArrayOfPoints Strip; // K; empty without a "brd" row
    // Numbered means that at least one "pts" row has a node number; the others mean that at least
    // one row of that kind was read. A flag left false is what triggers the re-making.
    bool Numbered = false, Leader = false, FirstLetter = false, SecondLetter = false, Name = false;
};

class TOwnerRepair {
public:
    // Adjoiners must have its layer and dataset, because both are dereferenced here;
    // RepairAdjoiners tests them beforehand. Points may be null, which Number checks before use.
    TOwnerRepair(MapWindowContext& Window, TMapXLayer& Adjoiners, TMapXLayer* Points, const QString& Id)
        : Map_(Window.Map()), Layer_(*Adjoiners.Layer), Dataset_(*Adjoiners.GetDataset()),
          Adjoiners_(Adjoiners), Points_(Points), Id_(Id)
    {
    }

    // Reads the owner's rows; "let" rows renamed on the way. False when the rows cannot be read.
    bool Read()
    {
        engine::Features rows;
        try {
            rows = FindObjectsById(Adjoiners_, QStringLiteral("obj_id"), Id_);
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Ошибка"), Reason(e));
            return false;
        }
        for (engine::Feature row : rows) {
            const QString code = value(row, "parent_rel").toLower();
            // The identity comes from the first row and later rows leave it alone. Re-made rows
            // are written with these values, and ParentId selects the boundary points in number().
            if (State_.Owner.ObjId.isEmpty()) {
                State_.Owner.ObjId = value(row, "obj_id");
                State_.Owner.ParentId = value(row, "parent_id");
                State_.Owner.Name = value(row, "name");
                State_.Owner.Letter1 = value(row, "L_1");
                State_.Owner.Letter2 = value(row, "L_2");
            }
            switch (AdjoinerRowOf(code)) {
            case TAdjoinerRow::Border:
                // The first border row that has a part supplies the strip. If there is none, K
                // stays empty and Remake makes nothing.
                if (State_.Strip.isEmpty() && row.Parts().Count() > 0)
                    PointsToArray(row.Parts().Item(1), State_.Strip, false, true, false);
                break;
            case TAdjoinerRow::Node:
                // StoreAdjoiner writes node numbers such as "1_4", so the underscore tells a
                // numbered row from one holding only a blank. A single numbered row is enough to
                // make Number skip the owner.
                if (value(row, "parent_node").contains(QLatin1Char('_')))
                    State_.Numbered = true;
                break;
            case TAdjoinerRow::Leader:
                State_.Leader = true;
                break;
            case TAdjoinerRow::SecondLetter:
                State_.SecondLetter = true;
                break;
            case TAdjoinerRow::Name:
                State_.Name = true;
                break;
            case TAdjoinerRow::FirstLetter:
                // Set before the renaming, so that a rename that fails still counts as an existing
                // first letter and Remake does not add a second one.
                State_.FirstLetter = true;
                // The code was lowercased above, so any casing of the old spelling is renamed;
                // other first-letter codes stay as they are.
                if (code == QLatin1String("let"))
                    Step(QString(), [&] { rename(row); });
                break;
            case TAdjoinerRow::Other:
                break;
            }
        }
        return true;
    }

    void Remake()
    {
        const TDinArrayOfPoints& k = State_.Strip;
        // With 6 points h is 3 and the edge is K[0] to K[2]: letter 1 goes beyond K[0] as seen
        // from K[1], letter 2 beyond K[2] as seen from K[1]. With 4 points h is 2 and both letters
        // lie on the line through K[0] and K[1].
        const int h = int(k.size()) / 2;
        const double width = CadastreSettings.AdjoinBorderHeight;
        // At least two edge points are needed to give a direction, so h >= 2 also keeps the
        // indexes 1 and h - 2 valid. A shorter strip leaves the letter unmade without a message.
        if (!State_.FirstLetter && h >= 2)
            Step(QStringLiteral("Создание букв 1 выноса границы смежника."),
                 [&] { addHidden(TAdjoinerRow::FirstLetter, Along(k.at(1), k.at(0), width), nullptr); });
        if (!State_.SecondLetter && h >= 2)
            Step(QStringLiteral("Создание букв 2 выноса границы смежника."), [&] {
                addHidden(TAdjoinerRow::SecondLetter, Along(k.at(h - 2), k.at(h - 1), width), nullptr);
            });
        if (!State_.Name && k.size() >= 3)
            Step(QStringLiteral("Создание названия смежника."), [&] {
                int rotation = 0;
                // The call returns the place and fills rotation, so it must precede addHidden,
                // which reads the angle. It uses K[1] and K[2], hence the test for three points
                // instead of h.
                const TMapPoint place = AdjoinerNamePlace({k.at(1), k.at(2)}, false, 0, width, rotation);
                addHidden(TAdjoinerRow::Name, place, &rotation);
            });
        if (!State_.Leader && h >= 2) {
            // Both leaders run from the outer end inwards, the direction StoreAdjoiner uses: with
            // 6 points K[0] to K[1] and K[2] to K[1]. Separate steps let the second be made when
            // the first fails.
            Step(QStringLiteral("Создание линии выноса 1 смежника."), [&] { addLeader(k.at(0), k.at(1)); });
            Step(QStringLiteral("Создание линии выноса 2 смежника."),
                 [&] { addLeader(k.at(h - 1), k.at(h - 2)); });
        }
    }

    // Numbers the "pts" rows from the boundary points; WarnedNoPoints keeps the missing table's
    // warning to one per run.
    void Number(bool& WarnedNoPoints)
    {
        // Tested before the point table, so an owner that is already numbered causes no warning
        // about a missing layer.
        if (State_.Numbered)
            return;
        if (!Points_ || !Points_->Layer || !Points_->GetDataset()) {
            if (!WarnedNoPoints)
                ShowWarning(QStringLiteral("Слой: \"") + PointTable + QStringLiteral("\" не загружен."));
            WarnedNoPoints = true;
            return;
        }
        Step(QString(), [&] { number(); });
    }

private:
    QString value(const engine::Feature& Row, const char* Field) const
    {
        // Trimming lets padded or blank column values compare as plain text in the code, node and
        // coordinate tests.
        return Dataset_.Value(Row, QString::fromLatin1(Field)).trimmed();
    }
    void rename(engine::Feature& Row)
    {
        // The whole set of values is read, one is replaced and the set is written back, so the
        // other columns keep what they held.
        engine::RowValues values = Dataset_.RowValues(Row);
        SetRowValue(Dataset_, values, QStringLiteral("parent_rel"),
                    AdjoinerRowCode(TAdjoinerRow::FirstLetter));
        Row.Update(values);
    }
    // A hidden point at P (with a text rotation for the name).
    void addHidden(TAdjoinerRow Kind, const TMapPoint& P, const int* Rotation)
    {
        engine::Style style = CadastreParams.InvisibleStyle;
        if (Rotation)
            style.SetTextRotation(*Rotation);
        engine::Feature stored =
            Layer_.AddFeature(Map_.FeatureFactory().CreateSymbol(engine::Point(P.X, P.Y), style),
                              AdjoinerRowValues(Dataset_, State_.Owner, Kind));
        // The point is set again on the stored feature while the numeric coordinate scope is
        // alive, and Update must follow to save it.
        NumericCoordSysScope numeric(Map_);
        SetFeaturePoint(stored, Map_, engine::Point(P.X, P.Y));
        stored.Update();
    }
    void addLeader(const TMapPoint& From, const TMapPoint& To)
    {
        engine::Points line;
        line.AddXY(From.X, From.Y);
        line.AddXY(To.X, To.Y);
        engine::Feature stored =
            Layer_.AddFeature(Map_.FeatureFactory().CreateLine(line, CadastreSettings.AdjoinBorderStyle),
                              AdjoinerRowValues(Dataset_, State_.Owner, TAdjoinerRow::Leader));
        NumericCoordSysScope numeric(Map_);
        SetPartPoints(stored, Map_, line, 1);
        stored.Update();
    }
    void number()
    {
        TIdCondition owner;
        BuildOrCondition({Id_}, QStringLiteral("obj_id"), owner);
        if (owner.IsEmpty())
            return;
        // The parentheses keep the "pts" test applied to the whole id condition, however many
        // terms that has.
        owner.Condition =
            QStringLiteral("(") + owner.Condition + QStringLiteral(") and (parent_rel=\"pts\")");
        engine::Features nodes = SearchIdCondition(Adjoiners_, owner);
        const engine::Features points =
            FindObjectsById(*Points_, QStringLiteral("parent_id"), State_.Owner.ParentId);
        const engine::Dataset& pointData = *Points_->GetDataset();
        for (int i = 1; i <= nodes.Count(); ++i) {
            engine::Feature& node = nodes.Item(i);
            const QString x = value(node, "pt_x"), y = value(node, "pt_y");
            for (const engine::Feature& point : points) {
                // Both texts must agree. The first matching boundary point wins and ends the
                // search; a row without a match is not updated and keeps its old parent_node.
                if (pointData.Value(point, QStringLiteral("pt_x")).trimmed() != x ||
                    pointData.Value(point, QStringLiteral("pt_y")).trimmed() != y)
                    continue;
                engine::RowValues values = Dataset_.RowValues(node);
                SetRowValue(Dataset_, values, QStringLiteral("parent_node"),
                            pointData.Value(point, QStringLiteral("parent_node")).trimmed());
                node.Update(values);
                break;
            }
        }
    }

    engine::Map& Map_;
    engine::Layer& Layer_;
    const engine::Dataset& Dataset_;
    TMapXLayer& Adjoiners_;
    TMapXLayer* Points_;
    QString Id_;
    TOwnerState State_;
};

} // namespace

void RepairAdjoiners(MapWindowContext& Window)
{
    if (AskConfirmation(QStringLiteral("Утилита предназначена для администратора. Продолжить выполнение?"),
                        mbOKCancel) != mrOk)
        return;
    const QString selected = Window.SelectionLayerName();
    if (IsNoLayer(selected)) {
        ShowWarning(QStringLiteral("Выделите смежника(ов) из кадастрового каталога."));
        return;
    }
    TMapXLayer* adjoiners = Window.FindLayer(selected);
    // The pointer is tested before its members, and the name is lowercased because AdjoinerTable
    // is written in lower case.
    if (selected.toLower() != AdjoinerTable || !adjoiners || !adjoiners->Layer || !adjoiners->GetDataset()) {
        ShowWarning(QStringLiteral("Выделите смежника(ов) на слое \"smezhiniki_cdb\"."));
        return;
    }
    if (adjoiners->IsReadOnly()) {
        ShowWarning(QStringLiteral("Слой \"") + adjoiners->Name + QStringLiteral("\" открыт для чтения."));
        return;
    }
    TMapXLayer* points = FindLayerByName(Window.LayerRecords(), PointTable);

    QStringList ids;
    bool someZero = false;
    // Ids are gathered in full before any row is changed. Selecting the border and both leaders of
    // one owner yields its id once, so that owner is repaired once.
    for (const engine::Feature& f : adjoiners->Layer->Selection().Clone()) {
        QString id;
        ReadFeatureIdField(*adjoiners, f, id, QStringLiteral("obj_id"));
        if (id == QLatin1String("0"))
            someZero = true;
        else if (!ids.contains(id))
            ids << id;
    }
    if (someZero)
        ShowWarning(QStringLiteral("Некоторые объекты из выделенных не являются кадастровыми."));
    if (ids.isEmpty()) {
        ShowWarning(QStringLiteral("Среди выделенных нет правильных кадастровых участков."));
        return;
    }
    {
        // The guard lives only for this block, so it has ended before the closing message box is
        // shown. warnedNoPoints sits outside the loop to be shared by all owners.
        TLayersUpdateGuard update(Window);
        bool warnedNoPoints = false;
        for (const QString& id : ids) {
            TOwnerRepair repair(Window, *adjoiners, points, id);
            if (!repair.Read())
                continue;
            repair.Remake();
            repair.Number(warnedNoPoints);
        }
    }
    ShowInfo(QStringLiteral("закончено"));
}
