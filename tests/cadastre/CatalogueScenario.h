// A catalogue in a real main window with rows written directly in the catalogue's row formats:
// quarter 1 with plot 2 (land uses 3 and 4, restriction 7, adjoining owner 8) and plot 5 (land use
// 6, restriction 9, adjoining owner 10), their node marks, length and area labels and numbered
// points (of the quarter, both plots, land uses 3 and 6 and restrictions 7 and 9), and a plot not
// numbered yet. Tables are read back through GDAL.
#pragma once

#include "CatalogueTestSupport.h"
#include "GdalRows.h"
#include "app/mainwindow/TFormMain.h"
#include "cadastre/NumberedPoints.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"

#include <QMap>
#include <QPointF>
#include <QVariant>

namespace cadastretest {

using Corners = QList<QPointF>;
using Values = QMap<QString, QVariant>;

inline const QStringList& CatalogueTableNames()
{
    static const QStringList names = {"cadastre",   "kvartal_cdb",      "dilanka_cdb",
                                      "ugodie_cdb", "ogranichenie_cdb", "smezhiniki_cdb",
                                      "tohki_cdb",  "uzly_cdb",         "dliny_cdb"};
    return names;
}

} // namespace cadastretest

class CatalogueScenarioTest : public CatalogueWindowTest {
protected:
    using Corners = cadastretest::Corners;
    using Values = cadastretest::Values;

    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        OpenEmptyCatalogue(QStringLiteral("catalogue"));
    }
    // A new main window with a new empty catalogue in the scratch folder Name.
    void OpenEmptyCatalogue(const QString& Name)
    {
        Form.reset();
        Window = nullptr;
        ASSERT_NO_FATAL_FAILURE(MakeEmptyCatalogue(Name, CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, Window));
        ASSERT_NE(Layer(QStringLiteral("dliny_cdb")), nullptr);
    }
    void TearDown() override
    {
        Form.reset();
        CatalogueWindowTest::TearDown();
    }

    TMapXLayer* Layer(const QString& Name) const { return Window->FindRecord(Name); }
    QString Path(const QString& Table) const { return Layer(Table)->Layer->FileSpec(); }
    // Every catalogue table as GDAL reads it, rows sorted.
    QMap<QString, QStringList> All() const
    {
        QMap<QString, QStringList> all;
        for (const QString& t : cadastretest::CatalogueTableNames())
            all.insert(t, cadastretest::SortedSnapshot(Path(t)));
        return all;
    }
    // The values of Field of every row of Table as GDAL reads them, in row order.
    QStringList Column(const QString& Table, const QString& Field) const
    {
        const cadastretest::GdalTable t = cadastretest::ReadWithGdal(Path(Table));
        const int i = int(t.FieldNames.indexOf(Field));
        QStringList values;
        for (const QStringList& row : t.Rows)
            values << row.value(i);
        return values;
    }

    engine::FeatureFactory& Factory() const { return Window->Map().FeatureFactory(); }
    engine::Feature Region(const Corners& C) const
    {
        engine::Points ring;
        for (const QPointF& p : C)
            ring.AddXY(p.x(), p.y());
        ring.AddXY(C.first().x(), C.first().y());
        engine::Parts parts;
        parts.Add(ring);
        return Factory().CreateRegion(parts);
    }
    engine::Feature Line(const Corners& C) const
    {
        engine::Points line;
        for (const QPointF& p : C)
            line.AddXY(p.x(), p.y());
        return Factory().CreateLine(line);
    }
    engine::Feature Symbol(const QPointF& P) const
    {
        return Factory().CreateSymbol(engine::Point(P.x(), P.y()));
    }
    engine::Feature Text(const QPointF& P, const QString& Caption) const
    {
        return Factory().CreateText(engine::Point(P.x(), P.y()), Caption);
    }
    // Values of Table with those given set (the others blank).
    engine::RowValues RowOf(const QString& Table, const Values& Given) const
    {
        engine::RowValues values = Layer(Table)->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        return values;
    }
    // A row of Table with Object and the values given.
    engine::Feature Add(const QString& Table, const engine::Feature& Object, const Values& Given)
    {
        const engine::RowValues values = RowOf(Table, Given);
        Window->BeginUpdate();
        const engine::Feature stored = Layer(Table)->Layer->AddFeature(Object, values);
        Window->EndUpdate();
        return stored;
    }

    // Numbered points of every corner of the stored object Object (obj_id Id) as the numbering
    // writes them: shown as a text beside the vertex, hidden as a point at it.
    void NumberCorners(int Id, const engine::Feature& Object, int FirstName, bool Shown)
    {
        TMapXLayer* points = Layer(QStringLiteral("tohki_cdb"));
        const engine::Points& ring = Object.Parts().Item(1);
        Window->BeginUpdate();
        for (int k = 1; k < ring.Count(); ++k) {
            TNumberedPointRow row;
            row.ParentId = QString::number(Id);
            row.ParentNode = NumberedPointNode(1, k);
            row.Visible = Shown;
            row.Name = QString::number(FirstName + k - 1);
            row.X = NumberedPointCoordText(ring.X(k));
            row.Y = NumberedPointCoordText(ring.Y(k));
            WriteNumberedPoint(Window->Map(), *points->Layer, *points->GetDataset(), Object, 1, k, tsRight,
                               row);
        }
        Window->EndUpdate();
    }
    // A plot's node marks, side-length labels and area label.
    void Annotate(int PlotId, const Corners& C)
    {
        QPointF centre;
        for (const QPointF& p : C)
            centre += p / double(C.size());
        for (const QPointF& p : C)
            Add(QStringLiteral("uzly_cdb"), Symbol(p), {{"parent_id", PlotId}});
        for (int i = 0; i < C.size(); ++i) {
            const QPointF a = C[i], b = C[(i + 1) % C.size()];
            const QPointF mid = (a + b) / 2;
            Add(QStringLiteral("dliny_cdb"),
                Text(mid + (mid - centre) * 0.1,
                     QString::number(std::hypot(b.x() - a.x(), b.y() - a.y()), 'f', 2)),
                {{"parent_id", PlotId}, {"parent_rel", "len"}});
        }
        Add(QStringLiteral("dliny_cdb"), Text(centre, QStringLiteral("P=0.0600га.")),
            {{"parent_id", PlotId}, {"parent_rel", "sq"}});
    }
    // An adjoining owner's drawing along the side A-B of plot PlotId: border, leader and labels.
    void Adjoiner(int OwnerId, int PlotId, const QPointF& A, const QPointF& B, const QString& Name)
    {
        const Values common = {{"obj_id", OwnerId}, {"parent_id", PlotId}, {"name", Name}};
        auto with = [&](const char* Rel) {
            Values v = common;
            v.insert(QStringLiteral("parent_rel"), QString::fromLatin1(Rel));
            return v;
        };
        const QPointF mid = (A + B) / 2;
        Add(QStringLiteral("smezhiniki_cdb"), Line({A, B}), with("brd"));
        Add(QStringLiteral("smezhiniki_cdb"), Line({mid, mid + QPointF(0, -5)}), with("lin"));
        Add(QStringLiteral("smezhiniki_cdb"), Text(A, QStringLiteral("А")), with("le1"));
        Add(QStringLiteral("smezhiniki_cdb"), Text(B, QStringLiteral("Б")), with("le2"));
        Add(QStringLiteral("smezhiniki_cdb"), Text(mid + QPointF(0, -6), Name), with("nam"));
    }

    // The scenario of the header.
    void Scenario()
    {
        const Corners quarter = {{0, 0}, {0, 100}, {100, 100}, {100, 0}};
        const engine::Feature quarterRow =
            Add(QStringLiteral("kvartal_cdb"), Region(quarter), {{"obj_id", 1}, {"cadnum", "Q1"}});
        NumberCorners(1, quarterRow, 101, false);
        struct PlotRows {
            int Id, LandUseA, LandUseB, Restriction, Owner;
            double X;
        };
        QList<QPair<int, engine::Feature>> shown;
        for (const PlotRows& p : {PlotRows{2, 3, 4, 7, 8, 10}, PlotRows{5, 6, 0, 9, 10, 50}}) {
            const Corners plot = {{p.X, 10}, {p.X, 30}, {p.X + 30, 30}, {p.X + 30, 10}};
            const engine::Feature plotRow = Add(QStringLiteral("dilanka_cdb"), Region(plot),
                                                {{"obj_id", p.Id},
                                                 {"parent_id", 1},
                                                 {"fio", QStringLiteral("Владелец %1").arg(p.Id)},
                                                 {"obj_sq", "600.0000"}});
            const Corners a = {{p.X, 10}, {p.X, 30}, {p.X + 15, 30}, {p.X + 15, 10}};
            const Corners b = {{p.X + 15, 10}, {p.X + 15, 30}, {p.X + 30, 30}, {p.X + 30, 10}};
            const engine::Feature landUse =
                Add(QStringLiteral("ugodie_cdb"), Region(p.LandUseB ? a : plot),
                    {{"obj_id", p.LandUseA}, {"parent_id", p.Id}, {"code_6zem", "001.01"}});
            if (p.LandUseB)
                Add(QStringLiteral("ugodie_cdb"), Region(b),
                    {{"obj_id", p.LandUseB}, {"parent_id", p.Id}, {"code_6zem", "002.01"}});
            const Corners zone = {{p.X, 10}, {p.X, 14}, {p.X + 30, 14}, {p.X + 30, 10}};
            const engine::Feature restriction =
                Add(QStringLiteral("ogranichenie_cdb"), Region(zone),
                    {{"obj_id", p.Restriction}, {"parent_id", p.Id}, {"code_ogr", "01.01"}});
            Adjoiner(p.Owner, p.Id, plot[0], plot[1], QStringLiteral("Сосед %1").arg(p.Owner));
            Annotate(p.Id, plot);
            NumberCorners(p.LandUseA, landUse, 1, false);
            NumberCorners(p.Restriction, restriction, 11, false);
            shown << qMakePair(p.Id, plotRow);
        }
        // The shown points after the hidden ones: GDAL's MapInfo writer fails to append some
        // runs of texts and points mixed in small groups to a table opened for update.
        for (const auto& s : shown)
            NumberCorners(s.first, s.second, 1, true);
        // A plot drawn but not numbered yet.
        Unnumbered = Add(QStringLiteral("dilanka_cdb"), Region({{85, 60}, {85, 70}, {95, 70}, {95, 60}}),
                         {{"parent_id", 1}});
    }
    // The stored plot whose obj_id is Id.
    engine::Feature Plot(int Id) const
    {
        TMapXLayer* plots = Layer(QStringLiteral("dilanka_cdb"));
        for (const engine::Feature& f : plots->Layer->AllFeatures())
            if (plots->GetDataset()->Value(f, QStringLiteral("obj_id")).trimmed() == QString::number(Id))
                return f;
        ADD_FAILURE() << "no plot " << Id;
        return engine::Feature();
    }

    testsupport::DialogScripts Dialogs;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* Window = nullptr;
    QString CatalogueFolder;
    engine::Feature Unnumbered;
};
