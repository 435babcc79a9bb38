// The adjoining owners of the transferred plots: each owner's strip found among the strip table's
// regions by its points, copied, and its rows made in the adjoiner record's layout.
#include "exchange/oldproject/OldImportRun.h"

#include "cadastre/CadastreSettings.h"
#include "cadastre/NumberedPoints.h"
#include "cadastre_tools/adjoiners/AdjoinerRecord.h"
#include "core/base/Strings.h"
#include "core/base/Types.h"
#include "core/geometry/CoordRounding.h"
#include "core/geometry/MathOp.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Features.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"

#include <algorithm>
#include <functional>

namespace oldproject {

namespace {

// The vertex texts of a point as pt_x and pt_y keep them.
QString VertexKey(double X, double Y)
{
    // Coordinates are matched as texts, not as doubles. findStrip compares these keys with the
    // stored pt_x and pt_y as they stand, so a point written with other decimals than
    // NumberedPointCoordText gives does not match.
    return NumberedPointCoordText(X) + QLatin1Char('|') + NumberedPointCoordText(Y);
}

// The ring of a strip's copy: its first part reversed, without the closing vertex.
TDinArrayOfPoints StripRing(const engine::Feature& Copy)
{
    TDinArrayOfPoints ring;
    if (Copy.Parts().Count() < 1)
        return ring;
    const engine::Points& points = Copy.Parts().Item(1);
    for (int i = 1; i <= points.Count(); ++i) {
        TMapPoint p;
        p.X = points.Item(i).X;
        p.Y = points.Item(i).Y;
        ring.append(p);
    }
    // The ends are compared after TruncCoord, so a closing vertex that differs by less than
    // TruncCoord keeps is dropped too. The size test keeps a single vertex from being compared
    // with itself.
    if (ring.size() > 1 && TruncCoord(ring.first().X) == TruncCoord(ring.last().X) &&
        TruncCoord(ring.first().Y) == TruncCoord(ring.last().Y))
        ring.removeLast();
    // Reversed after the closing vertex is gone: A, B, C, A becomes A, B, C and then C, B, A. The
    // other order would give A, C, B, and transferAdjoiner places its lines and letters by index.
    std::reverse(ring.begin(), ring.end());
    return ring;
}

const QString ShortRing = QStringLiteral("Недостаточно узлов границы смежника.");

} // namespace

// Finds the first strip region that has every given point among its vertices, in any part and in
// any order; the region may have more vertices than that. The pointer returned leads into
// StripRegions_, which is filled here on the first call. The caller makes sure that at least one
// point is given.
const engine::Feature* OldImportRun::findStrip(const QStringList& Xs, const QStringList& Ys)
{
    if (!StripsRead_) {
        StripsRead_ = true;
        for (const engine::Feature& f : Strips_->Layer->AllFeatures()) {
            if (f.Type() != engine::FeatureType::Region)
                continue;
            // A set, so that a vertex the region repeats, such as the closing one, lists the
            // region once under its key.
            QSet<QString> keys;
            const engine::Parts& parts = f.Parts();
            for (int j = 1; j <= parts.Count(); ++j)
                for (int m = 1; m <= parts.Item(j).Count(); ++m) {
                    const engine::Point p = parts.Item(j).Item(m);
                    keys.insert(VertexKey(p.X, p.Y));
                }
            // StripRegions_ and StripKeys_ share one index. It is taken as the size before the two
            // appends below, so this loop must come first.
            for (const QString& key : std::as_const(keys))
                StripsAtVertex_[key].append(int(StripRegions_.size()));
            StripRegions_.append(f);
            StripKeys_.append(keys);
        }
    }
    // The regions holding the first point, in the strip table's order; the first holding them all.
    const QList<int> candidates = StripsAtVertex_.value(Xs.value(0) + QLatin1Char('|') + Ys.value(0));
    // The first point has already chosen the candidates, so the check starts at the second one.
    for (int c : candidates) {
        bool all = true;
        for (qsizetype k = 1; k < Xs.size() && all; ++k)
            all = StripKeys_[c].contains(Xs[k] + QLatin1Char('|') + Ys[k]);
        if (all)
            return &StripRegions_[c];
    }
    return nullptr;
}

// Makes one owner from the first row met with its id. The points, the target table and the strip
// are all found before anything is copied, so an owner lacking one of them leaves no strip copy
// behind. Later failures are reported and end this owner.
void OldImportRun::transferAdjoiner(int Ordinal, const engine::Feature& Row, QSet<int>& Done, int Left)
{
    const engine::Dataset& d = *Adjoiners_->Dataset();
    int id = 0, plotId = 0;
    QString name, letter1, letter2;
    try {
        id = IntegerValue(d.Value(Row, QStringLiteral("id")));
        plotId = IntegerValue(d.Value(Row, QStringLiteral("obj_id")));
        name = d.Value(Row, QStringLiteral("name")).trimmed();
        letter1 = d.Value(Row, QStringLiteral("L_1"));
        letter2 = d.Value(Row, QStringLiteral("L_2"));
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Извлечение значения полей смежника № ") + QString::number(Ordinal),
                Reason(e));
        // Unreadable fields end the whole run, while the failures further down end just this
        // owner. The message gives the row's ordinal because the id may not have been read.
        throw RunEnds();
    }
    // The rows sharing an id are the owner's points. The first one supplies plot, name and
    // letters, and the others are passed over. The id is noted before any stage runs, so a failed
    // owner is not tried again at its next row.
    if (Done.contains(id))
        return;
    Done.insert(id);
    const QString oldId = QString::number(id);
    auto fail = [&](const char* Operation, const QString& Why) {
        failure(QString::fromUtf8(Operation) + oldId, Why);
    };

    QStringList xs, ys;
    try {
        for (const engine::Feature& p : AdjoinerPoints_.value(id)) {
            xs << d.Value(p, QStringLiteral("pt_x"));
            ys << d.Value(p, QStringLiteral("pt_y"));
        }
    } catch (const std::exception& e) {
        fail("Операция: Запрос точек смежника с ID=", Reason(e));
        return;
    }
    if (xs.isEmpty()) {
        fail("Операция: Запрос точек смежника с ID=", QStringLiteral("Точек смежника не найдено."));
        return;
    }
    TMapXLayer* target = nullptr;
    try {
        target = &prepareTarget(QStringLiteral("smezhiniki_cdb"));
    } catch (const std::exception& e) {
        fail("Операция: Подготовка текущего каталога для копирования смежника с ID=", Reason(e));
        return;
    }
    const engine::Feature* strip = nullptr;
    try {
        strip = findStrip(xs, ys);
    } catch (const std::exception& e) {
        fail("Операция: Поиск границы смежника с ID=", Reason(e));
        return;
    }
    if (!strip) {
        fail("Операция: Поиск границы смежника с ID=", QStringLiteral("Граница по точкам не найдена."));
        return;
    }
    engine::Feature copy;
    TDinArrayOfPoints ring;
    try {
        copy = copyArea(*strip, *target, QString());
        ring = StripRing(copy);
    } catch (const std::exception& e) {
        fail("Операция: Копирование границы смежника с ID=", Reason(e));
        return;
    }
    const int number = numberCopy(copy, Left, QStringLiteral("Операция: Нумерация смежника с ID=") + oldId);
    // Ids_ also holds the indexed objects under their bare old ids; the "s" keeps an adjoiner from
    // colliding with an object of the same number. The first number given to a key stays.
    const QString key = QStringLiteral("s") + oldId;
    if (!Ids_.contains(key))
        Ids_.insert(key, QString::number(number));

    TAdjoinerOwner owner;
    owner.ObjId = mapped(key);
    owner.ParentId = mapped(QString::number(plotId));
    owner.Name = name;
    owner.Letter1 = letter1;
    owner.Letter2 = letter2;
    // prepareTarget has already refused a target without a layer or a dataset, so both are used
    // without a test.
    const engine::Dataset& td = *target->GetDataset();
    engine::Layer& layer = *target->Layer;
    engine::FeatureFactory& factory = Map_.FeatureFactory();
    const double d0 = CadastreSettings.AdjoinBorderHeight;
    const int n = int(ring.size());
    // The ring is treated as two halves, and the second letter and leader stand at the end of the
    // first half. With 8 vertices h is 4, so they use ring[2] and ring[3].
    const int h = n / 2;
    // Each stage made in its own block: a failure ends this owner; a stage whose nodes the ring lacks
    // is reported and passed over.
    auto stage = [&](const char* Operation, int NodesNeeded, const std::function<void()>& Make) {
        // A stage that needs 0 nodes passes even with an empty ring, so the border and node rows
        // do not depend on it.
        if (n < NodesNeeded) {
            fail(Operation, ShortRing);
            return true;
        }
        try {
            Make();
            return true;
        } catch (const std::exception& e) {
            fail(Operation, Reason(e));
            return false;
        }
    };
    auto add = [&](const engine::Feature& Object, TAdjoinerRow Kind) {
        engine::RowValues values = AdjoinerRowValues(td, owner, Kind);
        Keeper_->Add(layer, Object, &values);
    };
    auto at = [](const TMapPoint& P) { return engine::Point(P.X, P.Y); };
    auto line = [&](const TMapPoint& A, const TMapPoint& B) {
        engine::Points points;
        points.AddXY(A.X, A.Y);
        points.AddXY(B.X, B.Y);
        return factory.CreateLine(points, CadastreSettings.AdjoinBorderStyle);
    };
    // The point Dist beyond To on the line from From through To.
    auto beyond = [d0](const TMapPoint& From, const TMapPoint& To) {
        TMapPoint p;
        OffsetPointAlong(2, p.X, p.Y, From.X, From.Y, To.X, To.Y, To.X, To.Y, d0);
        return p;
    };
    if (!stage("Операция: Обновление полей границы смежника с ID=", 0, [&] {
            engine::RowValues values = AdjoinerRowValues(td, owner, TAdjoinerRow::Border);
            Keeper_->Write(copy, &values);
        }))
        return;
    if (!stage("Операция: Создание узлов смежника с ID=", 0, [&] {
            for (qsizetype k = 0; k < xs.size(); ++k) {
                engine::RowValues values =
                    AdjoinerRowValues(td, owner, TAdjoinerRow::Node, QStringLiteral("0"));
                // The old texts are stored as they were read, and the symbol is placed at their
                // numeric values. The ring of the copy plays no part in this stage.
                values.Item(QStringLiteral("pt_x")).SetValue(xs[k]);
                values.Item(QStringLiteral("pt_y")).SetValue(ys[k]);
                const engine::Point p(NumberValue(xs[k]), NumberValue(ys[k]));
                Keeper_->Add(layer, factory.CreateSymbol(p, CadastreSettings.AdjoinBorderStyle), &values);
            }
        }))
        return;
    // The direction runs from ring[1] through ring[0], so the letter stands past ring[0], outside
    // the segment.
    if (!stage("Операция: Создание 1й буквы смежника с ID=", 2, [&] {
            add(factory.CreateText(at(beyond(ring[1], ring[0])), letter1, 5,
                                   CadastreSettings.AdjoinBorderStyle),
                TAdjoinerRow::FirstLetter);
        }))
        return;
    // Four vertices are needed for the index h - 2: with 3 of them h is 1 and the index would be
    // -1.
    if (!stage("Операция: Создание 2й буквы смежника с ID=", 4, [&] {
            add(NumberedPointHiddenObject(Map_, at(beyond(ring[h - 2], ring[h - 1]))),
                TAdjoinerRow::SecondLetter);
        }))
        return;
    if (!stage("Операция: Создание 1й линии выноса смежника с ID=", 2,
               [&] { add(line(ring[0], ring[1]), TAdjoinerRow::Leader); }))
        return;
    // Starts at ring[h - 1], the vertex past which the second letter stands, as the first leader
    // starts at ring[0].
    if (!stage("Операция: Создание 2й линии выноса смежника с ID=", 4,
               [&] { add(line(ring[h - 1], ring[h - 2]), TAdjoinerRow::Leader); }))
        return;
    // The name is set off sideways at ring[1] from the segment ring[1] to ring[2], hence three
    // vertices. This is the last stage, so its result is not needed.
    stage("Операция: Создание имени смежника с ID=", 3, [&] {
        TMapPoint p;
        OffsetPointSideways(1, p.X, p.Y, ring[1].X, ring[1].Y, ring[2].X, ring[2].Y, ring[1].X, ring[1].Y,
                            d0);
        add(NumberedPointHiddenObject(Map_, at(p)), TAdjoinerRow::Name);
    });
}

// Works on Transferred_, which transferObject fills, so the objects must be transferred first.
// With nothing transferred, rows stays empty and the skip message is reported.
void OldImportRun::transferAdjoiners()
{
    QList<engine::Feature> rows;
    try {
        if (!Transferred_.isEmpty())
            rows = rowsOfTransferred(*Adjoiners_, QStringLiteral("obj_id"));
        // The points of each owner, in stored order (as a search "id=..." finds them).
        const engine::Dataset& d = *Adjoiners_->Dataset();
        if (!rows.isEmpty())
            for (const engine::Feature& f : Adjoiners_->Layer->AllFeatures()) {
                const QString id = d.Value(f, QStringLiteral("id")).trimmed();
                // A row whose id is not an integer text is left out of the point lists.
                if (IsIntegerText(id))
                    AdjoinerPoints_[id.toInt()].append(f);
            }
    } catch (const std::exception& e) {
        failure(QStringLiteral("Операция: Запрос объектов с ") + Quoted(Adjoiners_->Alias), Reason(e));
        return;
    }
    if (rows.isEmpty()) {
        report(QStringLiteral("В каталоге не найдено смежников для импортирования.\r(Для импортированных "
                              "участков)\rПропускаем."));
        return;
    }
    QSet<int> done;
    // Left counts the current row too: of 5 rows the first gets ordinal 1 and 5 left, the last
    // ordinal 5 and 1 left. A RunEnds thrown inside leaves this loop uncaught.
    for (qsizetype i = 0; i < rows.size(); ++i)
        transferAdjoiner(int(i) + 1, rows[i], done, int(rows.size() - i));
}

} // namespace oldproject
