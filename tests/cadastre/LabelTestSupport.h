// A catalogue in a real main window for the label tests: rows of the catalogue tables and of
// working-set tables (held in memory, made here as the working set makes them) written directly,
// the catalogue read back through GDAL and the working set through its layers.
#pragma once

#include "CatalogueScenario.h"
#include "app/mapwindow/WindowLayers.h"
#include "cadastre/CatalogueSchema.h"
#include "cadastre/NumberedPoints.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/FeatureFactory.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/LayerInfo.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/Parts.h"
#include "engine/Points.h"
#include "engine/RowValues.h"
#include "engine/Selection.h"
#include "engine/Style.h"
#include <memory>

#include <QPointF>
#include <QVariant>
#include <cmath>

// One row as read back: values by field, the object's type, first point, caption and style.
struct TLabelRow {
    QMap<QString, QString> Fields;
    QString Type; // "point", "text" or another geometry name
    QPointF At;
    QString Caption;
    QString Style; // the OGR style string (rows read through GDAL)
    int FontSize = 0;
    QString operator[](const char* Field) const { return Fields.value(QString::fromLatin1(Field)); }
};

class LabelWindowTest : public CatalogueScenarioTest {
protected:
    // The test window's layers as the catalogue routines take them.
    MapLayersHost& Layers()
    {
        // Made anew each time: a test may replace its window.
        Layers_ = std::make_unique<TWindowLayers>(*Window);
        return *Layers_;
    }
    std::unique_ptr<TWindowLayers> Layers_;

    // A working-set table held in memory with the fields of its catalogue table.
    TMapXLayer* WorkLayer(const QString& Name) { return cadastretest::AddWorkSetMemoryLayer(*Window, Name); }

    engine::Feature HiddenPoint(const QPointF& P) const
    {
        return NumberedPointHiddenObject(Window->Map(), engine::Point(P.x(), P.y()));
    }
    engine::Feature SizedText(const QPointF& P, const QString& Caption, int Size) const
    {
        engine::Style style;
        style.SetTextFontSize(Size);
        return Factory().CreateText(engine::Point(P.x(), P.y()), Caption, 0, style);
    }
    // A numbered point in the numbering's row format: shown, a text one metre beside the vertex;
    // hidden, an invisible point on it.
    engine::Feature NumberPoint(const QString& Table, int ParentId, int Vertex, const QPointF& P,
                                const QString& Name, bool Shown, int Part = 1)
    {
        TNumberedPointRow row;
        row.ParentId = QString::number(ParentId);
        row.ParentNode = NumberedPointNode(Part, Vertex);
        row.Visible = Shown;
        row.Name = Name;
        row.X = NumberedPointCoordText(P.x());
        row.Y = NumberedPointCoordText(P.y());
        engine::RowValues values = RowOf(Table, {});
        SetNumberedPointValues(values, row);
        const engine::Feature object = Shown ? SizedText(P + QPointF(1, 1), Name, 8) : HiddenPoint(P);
        Window->BeginUpdate();
        const engine::Feature stored = Layer(Table)->Layer->AddFeature(object, values);
        Window->EndUpdate();
        return stored;
    }

    // The rows of a layer as the engine holds them (working-set tables in memory).
    QList<TLabelRow> Rows(const QString& Table) const
    {
        QList<TLabelRow> rows;
        TMapXLayer* record = Layer(Table);
        if (!record)
            return rows;
        const engine::Dataset* dataset = record->GetDataset();
        const engine::Fields fields = dataset->Fields();
        for (const engine::Feature& f : record->Layer->AllFeatures()) {
            TLabelRow row;
            for (int i = 1; i <= fields.Count(); ++i)
                row.Fields.insert(fields.Item(i).Name(), dataset->Value(f, i).trimmed());
            row.Type = f.Type() == engine::FeatureType::Symbol ? QStringLiteral("point")
                       : f.Type() == engine::FeatureType::Text ? QStringLiteral("text")
                                                               : QStringLiteral("other");
            const engine::Point p = f.Point();
            row.At = QPointF(p.X, p.Y);
            row.Caption = f.Caption();
            row.FontSize = f.Style().TextFontSize();
            rows << row;
        }
        return rows;
    }

    // The rows of a catalogue table as GDAL reads them from its files.
    QList<TLabelRow> FileRows(const QString& Table) const
    {
        QList<TLabelRow> rows;
        const QString path = Layer(Table)->Layer->FileSpec();
        auto* ds = static_cast<GDALDataset*>(GDALOpenEx(
            path.toUtf8().constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr));
        if (!ds) {
            ADD_FAILURE() << "cannot open " << path.toStdString();
            return rows;
        }
        OGRLayer* layer = ds->GetLayer(0);
        OGRFeatureDefn* defn = layer->GetLayerDefn();
        layer->ResetReading();
        while (OGRFeature* f = layer->GetNextFeature()) {
            TLabelRow row;
            for (int i = 0; i < defn->GetFieldCount(); ++i)
                row.Fields.insert(QString::fromUtf8(defn->GetFieldDefn(i)->GetNameRef()),
                                  QString::fromUtf8(f->GetFieldAsString(i)).trimmed());
            row.Style = QString::fromUtf8(f->GetStyleString() ? f->GetStyleString() : "");
            const OGRGeometry* g = f->GetGeometryRef();
            if (g && wkbFlatten(g->getGeometryType()) == wkbPoint) {
                // The files keep coordinates in steps of a few micrometres: the catalogue's four
                // decimals are what counts.
                auto cut = [](double V) { return std::round(V * 1e4) / 1e4 + 0.0; };
                row.At = QPointF(cut(g->toPoint()->getX()), cut(g->toPoint()->getY()));
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("LABEL\\(t:\"([^\"]*)\"")).match(row.Style);
                row.Type = m.hasMatch() ? QStringLiteral("text") : QStringLiteral("point");
                row.Caption = m.captured(1);
            } else {
                row.Type = g ? QString::fromUtf8(g->getGeometryName()).toLower() : QString();
            }
            rows << row;
            OGRFeature::DestroyFeature(f);
        }
        GDALClose(ds);
        return rows;
    }

    void Select(const QList<QPair<TMapXLayer*, engine::Feature>>& Objects)
    {
        Window->BeginUpdate();
        Window->Map().Layers().ClearSelection();
        for (const auto& o : Objects)
            o.first->Layer->Selection().Add(o.second);
        Window->EndUpdate();
        Window->UpdateSelectionInfo(false);
        Form->UpdateActionStates();
    }
    QStringList Texts(platform::MessageKind Kind) const
    {
        QStringList texts;
        for (const platform::ShownMessage& m : Messages.OfKind(Kind))
            texts << m.Text;
        return texts;
    }

    // The catalogue's coordinate precision of the tests, put back afterwards.
    struct PrecisionScope {
        int Saved = CoordPrecision;
        PrecisionScope() { CoordPrecision = 2; }
        ~PrecisionScope() { CoordPrecision = Saved; }
    } Precision;
};
