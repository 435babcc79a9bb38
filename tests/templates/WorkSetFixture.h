// Template tests against a real main window: working-set tables of the catalogue (dilanka, tohki,
// ugodie, ...) made with the catalogue's fields in a scratch folder, opened into real map windows and
// filled through the engine; code lists written into the program folder as the program reads them.
#pragma once

#include "cadastre/CatalogueTestSupport.h"
#include "common/ValueScope.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/support/Cp1251.h"
#include "templates/expressions/ReportBlockLines.h"
#include "templates/window/MainWindowReportsHost.h"

#include <QMap>
#include <QPointF>
#include <QVariant>

namespace templtest {

using Ring = QList<QPointF>;
using Values = QMap<QString, QVariant>;

// The plot of the tests: a square of 10 m from (5313400, 5306000).
inline Ring SquarePlot()
{
    return {{5313400, 5306000}, {5313400, 5306010}, {5313410, 5306010}, {5313410, 5306000}};
}

// A plan system in metres whose bounds hold the plots of the tests to a tenth of a millimetre.
inline mxProjection WorkSetProjection()
{
    mxProjection plan;
    plan.Params = QStringLiteral("0,7,5300000,5300000,5320000,5320000");
    EXPECT_TRUE(ParseProjectionParams(plan.Params, plan.CoordSys));
    return plan;
}

} // namespace templtest

class WorkSetWindowTest : public CatalogueWindowTest {
protected:
    using Ring = templtest::Ring;
    using Values = templtest::Values;

    void SetUp() override
    {
        CatalogueWindowTest::SetUp();
        Precision = std::make_unique<ValueScope<int>>(CoordPrecision, 2);
        BlockLines = std::make_unique<ValueScope<int>>(ReportBlockLines, 1000);
    }
    void TearDown() override
    {
        Host_.reset();
        Forms.clear();
        BlockLines.reset();
        Precision.reset();
        CatalogueWindowTest::TearDown();
    }

    // Empty tables Tables (working-set names: "dilanka", "tohki", ...) in the scratch folder
    // Folder, opened into one new map window of the main window (made on first use); WithCatalogue:
    // into the window of an empty catalogue opened first.
    TFormMainMap* OpenWorkSet(const QStringList& Tables,
                              const QString& FolderName = QStringLiteral("workset"),
                              bool WithCatalogue = false)
    {
        const QString folder = Folder(FolderName);
        QList<TNewTableSpec> specs;
        QStringList files;
        for (const QString& t : Tables) {
            const TCatalogueTable* table = FindCatalogueTable(t + QStringLiteral("_cdb"));
            EXPECT_NE(table, nullptr) << t.toStdString();
            if (!table)
                return nullptr;
            specs.append({t, CatalogueFields(*table)});
            files << folder + QLatin1Char('/') + t + QStringLiteral(".tab");
        }
        const mxProjection plan = templtest::WorkSetProjection();
        DefaultProjection = plan;
        EXPECT_TRUE(CreateTableSet(nullptr, folder, plan, specs, QStringLiteral("test"), {}))
            << LastMessage.toStdString();
        if (!Main) {
            Forms.push_back(std::make_unique<TFormMain>());
            Main = Forms.back().get();
        }
        if (WithCatalogue) {
            // The working set beside an empty catalogue, as "База участков" leaves it.
            QString catalogue;
            MakeEmptyCatalogue(FolderName + QStringLiteral("_catalogue"), catalogue);
            Main->OpenFiles({catalogue + QStringLiteral("/cadastre.tab")}, nullptr, 1, false);
            Window = dynamic_cast<TFormMainMap*>(Main->ActiveMapWindow());
            EXPECT_NE(Window, nullptr);
            if (!Window)
                return nullptr;
            Main->OpenFiles(files, Window, 0, false);
        } else {
            Main->OpenFiles(files, nullptr, 1, false);
        }
        Window = dynamic_cast<TFormMainMap*>(Main->ActiveMapWindow());
        EXPECT_NE(Window, nullptr);
        return Window;
    }
    // A plain table Name with the given character fields, opened into Target (a new window when nil).
    TFormMainMap* OpenPlainTable(const QString& Name, const QStringList& Fields, const QString& FolderName)
    {
        const QString folder = Folder(FolderName);
        engine::Fields fields;
        for (const QString& f : Fields)
            fields.AddStringField(f, 50, false);
        const mxProjection plan = templtest::WorkSetProjection();
        EXPECT_TRUE(CreateTableSet(nullptr, folder, plan, {{Name, fields}}, QStringLiteral("test"), {}));
        if (!Main) {
            Forms.push_back(std::make_unique<TFormMain>());
            Main = Forms.back().get();
        }
        Main->OpenFiles({folder + QLatin1Char('/') + Name + QStringLiteral(".tab")}, nullptr, 1, false);
        Window = dynamic_cast<TFormMainMap*>(Main->ActiveMapWindow());
        EXPECT_NE(Window, nullptr);
        return Window;
    }

    TMapXLayer* Layer(const QString& Name, TFormMainMap* In = nullptr) const
    {
        return (In ? In : Window)->FindRecord(Name);
    }
    engine::FeatureFactory& Factory() const { return Window->Map().FeatureFactory(); }
    engine::Feature Region(const QList<Ring>& Rings) const
    {
        engine::Parts parts;
        for (const Ring& r : Rings) {
            engine::Points ring;
            for (const QPointF& p : r)
                ring.AddXY(p.x(), p.y());
            ring.AddXY(r.first().x(), r.first().y());
            parts.Add(ring);
        }
        return Factory().CreateRegion(parts);
    }
    engine::Feature Region(const Ring& R) const { return Region(QList<Ring>{R}); }
    engine::Feature Line(const Ring& R) const
    {
        engine::Points line;
        for (const QPointF& p : R)
            line.AddXY(p.x(), p.y());
        return Factory().CreateLine(line);
    }
    engine::Feature Symbol(const QPointF& P) const
    {
        return Factory().CreateSymbol(engine::Point(P.x(), P.y()));
    }
    // A row of Table (in Window, or In) with Object and the values given.
    engine::Feature Add(const QString& Table, const engine::Feature& Object, const Values& Given,
                        TFormMainMap* In = nullptr)
    {
        TFormMainMap* w = In ? In : Window;
        TMapXLayer* layer = w->FindRecord(Table);
        EXPECT_NE(layer, nullptr) << Table.toStdString();
        engine::RowValues values = layer->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        w->BeginUpdate();
        const engine::Feature stored = layer->Layer->AddFeature(Object, values);
        w->EndUpdate();
        return stored;
    }
    // The plot of the tests: obj_id 1, 100 m², perimeter 40, purpose 02.01.
    engine::Feature AddSquarePlot(int Id = 1)
    {
        return Add(QStringLiteral("dilanka"), Region(templtest::SquarePlot()),
                   {{"obj_id", Id}, {"obj_sq", "100"}, {"obj_perim", "40"}, {"code_ci", "02.01"}});
    }
    // A code list of the program folder, Windows-1251 with CR LF.
    void CodeList(const QString& Name, const QStringList& Lines)
    {
        QByteArray bytes;
        for (const QString& l : Lines)
            bytes += engine::Cp1251Encode(l) + "\r\n";
        MakeFile(Name, bytes);
    }

    // The templates' host over the main window (made at the first call, after the main window).
    TMainWindowReportsHost& Host()
    {
        if (!Host_)
            Host_ = std::make_unique<TMainWindowReportsHost>(Main);
        return *Host_;
    }

    std::vector<std::unique_ptr<TFormMain>> Forms;
    std::unique_ptr<TMainWindowReportsHost> Host_;
    TFormMain* Main = nullptr;
    TFormMainMap* Window = nullptr;
    std::unique_ptr<ValueScope<int>> Precision;
    std::unique_ptr<ValueScope<int>> BlockLines;
};
