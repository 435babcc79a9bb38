// The batch entry tests' set-up: a real catalogue (counter 10) in a real main window with the
// cadastral tools installed, a source table "src.tab" beside it (first column num, then owner)
// opened in the window, the options form of the run made for the test, and the catalogue's rows read
// back through GDAL.
#pragma once

#include "cadastre_tools/TFormCadAuto.h"
#include "cadastre_tools/adjoiners/AdjoinerTestSupport.h"
#include "core/base/GlobalVar.h"
#include "core/base/Messages.h"
#include "core/tables/TableFiles.h"
#include "engine/Features.h"
#include "engine/Selection.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

class BatchEntryWindowTest : public CadastreToolsWindowTest {
protected:
    void SetUp() override
    {
        CadastreToolsWindowTest::SetUp();
        SavedForm = FormCadAuto;
        Options = std::make_unique<TFormCadAuto>();
        FormCadAuto = Options.get();
        ASSERT_NO_FATAL_FAILURE(FreshCatalogue());
    }
    // A new main window on a new empty catalogue with the counter at 10.
    void FreshCatalogue()
    {
        Form.reset();
        ASSERT_NO_FATAL_FAILURE(
            MakeEmptyCatalogue(QStringLiteral("catalogue%1").arg(++Catalogues), CatalogueFolder));
        ASSERT_NO_FATAL_FAILURE(OpenInNewMainWindow(CatalogueFolder, Form, W));
        ASSERT_TRUE(WriteObjectCounter(*W, 10));
    }
    void TearDown() override
    {
        Form.reset();
        FormCadAuto = SavedForm;
        Options.reset();
        SilentMode = false;
        CadastreToolsWindowTest::TearDown();
    }

    TMapXLayer* Layer(const QString& Name) const { return W->FindRecord(Name); }
    TMapXLayer* Layer(const char* Name) const { return Layer(QString::fromUtf8(Name)); }

    // The source table: Fields (name, width) made beside the catalogue and opened in the window.
    TMapXLayer* OpenSource(const QList<QPair<QString, int>>& Fields = {{QStringLiteral("num"), 20},
                                                                       {QStringLiteral("owner"), 40}})
    {
        engine::Fields fields;
        for (const auto& [name, width] : Fields)
            fields.AddStringField(name, width);
        const QString path = CatalogueFolder + QStringLiteral("/src.tab");
        EXPECT_TRUE(CreateTabFile(path, DefaultProjection, fields, false)) << LastMessage.toStdString();
        EXPECT_TRUE(W->OpenLayers({path}, false));
        TMapXLayer* layer = Layer("src");
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    engine::Feature Region(const adjoinertest::Polyline& C) const
    {
        engine::Points ring;
        for (const QPointF& p : C)
            ring.AddXY(p.x(), p.y());
        ring.AddXY(C.first().x(), C.first().y());
        return W->Map().FeatureFactory().CreateRegion(ring);
    }
    engine::Feature AddRow(const char* Table, const engine::Feature& Object,
                           const QMap<QString, QVariant>& Given)
    {
        TMapXLayer* layer = Layer(Table);
        engine::RowValues values = layer->GetDataset()->RowValues(engine::Feature());
        for (auto it = Given.begin(); it != Given.end(); ++it)
            values.Item(it.key()).SetValue(it.value());
        TMapUpdateGuard update(*W);
        return layer->Layer->AddFeature(Object, values);
    }
    // A polygon of the source table with its number (and owner).
    engine::Feature AddSource(const adjoinertest::Polyline& Ring, const QString& Number,
                              const QString& Owner = QString())
    {
        return AddRow("src", Region(Ring), {{"num", Number}, {"owner", Owner}});
    }
    void Select(const QList<engine::Feature>& Objects, const char* Table)
    {
        for (TMapXLayer* layer : W->FLayers)
            if (layer->Layer)
                layer->Layer->Selection().ClearSelection();
        for (const engine::Feature& f : Objects)
            Layer(Table)->Layer->Selection().Add(f);
    }
    QList<adjoinertest::StoredRow> Rows(const char* Table) const
    {
        return adjoinertest::ReadRows(Layer(Table)->Layer->FileSpec());
    }
    static QList<adjoinertest::StoredRow> OfKind(const QList<adjoinertest::StoredRow>& Rows, const char* Kind)
    {
        QList<adjoinertest::StoredRow> found;
        for (const adjoinertest::StoredRow& row : Rows)
            if (row["parent_rel"] == QLatin1String(Kind))
                found << row;
        return found;
    }
    // What the user was told: "I: text", "W: text", "E: text", "Q: text".
    QStringList Told() const
    {
        QStringList told;
        for (const platform::ShownMessage& m : Messages.Shown)
            told << (m.Kind == platform::MessageKind::Information ? QStringLiteral("I: ")
                     : m.Kind == platform::MessageKind::Warning   ? QStringLiteral("W: ")
                     : m.Kind == platform::MessageKind::Error     ? QStringLiteral("E: ")
                                                                  : QStringLiteral("Q: ")) +
                        m.Text;
        return told;
    }

    int Catalogues = 0;
    QString CatalogueFolder;
    std::unique_ptr<TFormMain> Form;
    TFormMainMap* W = nullptr;
    std::unique_ptr<TFormCadAuto> Options;
    QPointer<TFormCadAuto> SavedForm;
};
