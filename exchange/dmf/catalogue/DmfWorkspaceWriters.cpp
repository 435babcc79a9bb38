/*
 * Gathers the text of a workspace as a list of lines, from a map's layers or from bare table
 * names, and passes the finished list to a single whole-file write. The map is read completely
 * before the disk is touched, so an exception thrown while reading it ends in false with the
 * target file as it was. Both writers walk their list backwards and close with the catalogue line,
 * which therefore follows the layer and view lines.
 */
#include "exchange/dmf/catalogue/DmfWorkspaceWriters.h"

#include "core/base/Files.h"
#include "core/settings/StyleText.h"
#include "documents/WorkspaceFormat.h"
#include "documents/WorkspaceWriter.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"

namespace {

QString styleText(const engine::Style& Style)
{
    QString text;
    StyleToText(Style, StylePartAll, text);
    return text;
}

// Compares names exactly, letter case included, and takes the first match; map layers count from
// 1. On nullptr the caller passes the name over.
engine::Layer* layerNamed(const engine::Map& Map, const QString& Name)
{
    for (int i = 1; i <= Map.Layers().Count(); ++i)
        if (Map.Layers().Item(i).Name() == Name)
            return &Map.Layers().Item(i);
    return nullptr;
}

void writeLayer(QStringList& Out, engine::Layer& Layer, int N)
{
    const bool raster = Layer.Type() == engine::Layer::Raster;
    // Datasets are asked for only when the layer is not a raster. Both label blocks hang on this
    // one flag: the label keys come before the zoom lines, the edited labels close the layer's
    // section.
    const bool labelled = !raster && !Layer.Datasets().isEmpty();
    Out << QStringLiteral("!LAYER %1").arg(N);
    Out << QStringLiteral("/LAYER File=") + Layer.FileSpec();
    Out << QStringLiteral("/LAYER Visible=") + WorkspaceBoolText(Layer.Visible());
    if (!raster)
        Out << QStringLiteral("/LAYER Selectable=") + WorkspaceBoolText(Layer.Selectable());
    if (labelled)
        WorkspaceLabelKeyLines(Out, Layer);
    Out << QStringLiteral("/LAYER ZoomLayer=") + WorkspaceBoolText(Layer.ZoomLayer());
    Out << QStringLiteral("/LAYER ZoomMin=") + WorkspaceRealText(Layer.ZoomMin());
    Out << QStringLiteral("/LAYER ZoomMax=") + WorkspaceRealText(Layer.ZoomMax());
    if (!raster) {
        Out << QStringLiteral("/LAYER OverrideStyle=") + WorkspaceBoolText(Layer.OverrideStyle());
        Out << QStringLiteral("/LAYER Style=") + styleText(Layer.Style());
        Out << QStringLiteral("/LAYER ShowLineDirection=") + WorkspaceBoolText(Layer.ShowLineDirection());
        Out << QStringLiteral("/LAYER ShowCentroids=") + WorkspaceBoolText(Layer.ShowCentroids());
        Out << QStringLiteral("/LAYER ShowNodes=") + WorkspaceBoolText(Layer.ShowNodes());
    }
    if (labelled)
        WorkspaceEditedLabelLines(Out, Layer);
}

QString catalogueLine(const QString& CatalogueFolder)
{
    return QStringLiteral("/DMF Catalog=") + CatalogueFolder;
}

bool writeLines(const QString& FileName, const QStringList& Lines)
{
    return WriteWholeFile(FileName, WorkspaceLinesBytes(Lines));
}

} // namespace

bool WriteMapWorkspace(engine::Map& Map, const QString& FileName, const QStringList* LayerNames, double Zoom,
                       double CenterX, double CenterY, const QString& CatalogueFolder)
{
    QStringList out;
    try {
        QStringList names;
        if (LayerNames) {
            names = *LayerNames;
        } else {
            for (int i = 1; i <= Map.Layers().Count(); ++i)
                names << Map.Layers().Item(i).Name();
        }
        // Counts layers written, not names tried, so an unknown name leaves no gap: for A, B, C
        // with no layer B, C becomes !LAYER 1 and A becomes !LAYER 2.
        int n = 0;
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            if (engine::Layer* layer = layerNamed(Map, names[i]))
                writeLayer(out, *layer, ++n);
        if (n == 0)
            out << QStringLiteral("!LAYER 1") << QStringLiteral("/LAYER Empty");
        out << QString();
        // With -1 the centre passed in is replaced too. The scale is map zoom over paper width, so
        // 5000 over 0.25 gives 20000; a paper width of 0 gives 0 instead of a division by zero.
        if (Zoom == -1) {
            const double paper = Map.PaperWidth();
            Zoom = paper > 0 ? Map.Zoom() / paper : 0;
            CenterX = Map.CenterX();
            CenterY = Map.CenterY();
        }
        out << QStringLiteral("/MAP Zoom=") + WorkspaceRealText(Zoom) + QLatin1Char(',') +
                   WorkspaceRealText(CenterX) + QLatin1Char(',') + WorkspaceRealText(CenterY);
        out << catalogueLine(CatalogueFolder);
    } catch (const std::exception&) {
        return false;
    }
    return writeLines(FileName, out);
}

bool WriteLayerFilesWorkspace(const QStringList& Files, const QString& FileName,
                              const QString& CatalogueFolder)
{
    QStringList out;
    // The number stays 1 for every file; an empty list leaves just the catalogue line.
    for (qsizetype i = Files.size() - 1; i >= 0; --i)
        out << QStringLiteral("!LAYER 1") << QStringLiteral("/LAYER File=") + Files[i];
    out << catalogueLine(CatalogueFolder);
    return writeLines(FileName, out);
}
