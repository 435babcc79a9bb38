#include "exchange/dmf/catalogue/DmfImport.h"

#include "app/mainwindow/MainActionStates.h"
#include "core/base/Files.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/geometry/CoordRounding.h"
#include "core/settings/MapGlobal.h"
#include "core/tables/ExchangeExtents.h"
#include "core/tables/TableFiles.h"
#include "engine/Dataset.h"
#include "engine/Datasets.h"
#include "engine/Feature.h"
#include "engine/Fields.h"
#include "engine/Layer.h"
#include "engine/Layers.h"
#include "engine/Map.h"
#include "engine/RowValues.h"
#include "engine/geometry/GeometryOps.h"
#include "engine/support/Cp1251.h"
#include "engine/view/Labels.h"
#include "exchange/dmf/catalogue/DmfWorkspaceWriters.h"
#include "exchange/dmf/file/DmfReader.h"
#include "exchange/dmf/file/EDmfError.h"
#include "exchange/dmf/library/DmfLayerFileName.h"
#include "exchange/dmf/library/TDMFLibrary.h"
#include "exchange/dmf/model/TMapLabel.h"
#include "exchange/dmf/model/TMapLayer.h"
#include "exchange/dmf/model/TMapObject.h"
#include "exchange/dmf/model/TMapParam.h"
#include "exchange/dmf/model/TVectorMap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The reason a step failed, in the program's words.
class ImportError : public std::runtime_error {
public:
    explicit ImportError(const QString& Text) : std::runtime_error(Text.toStdString()) {}
};

QString errorText(const std::exception& E)
{
    if (const auto* dmf = dynamic_cast<const EDmfError*>(&E))
        return dmf->Text();
    return QString::fromStdString(E.what());
}

// A DMF line style as a table line pattern; -1 keeps the base style's.
int lineStyleOf(int DmfStyle)
{
    static const int map[] = {1, 6, 3, 14, 20, 0};
    return DmfStyle >= 0 && DmfStyle < 6 ? map[DmfStyle] : -1;
}

// A DMF fill pattern as a table region pattern; -1 keeps the base style's.
int fillPatternOf(int DmfPattern)
{
    static const int map[] = {2, 0, 3, 4, 5, 6, 7, 8};
    return DmfPattern >= 0 && DmfPattern < 8 ? map[DmfPattern] : -1;
}

// A size read from a file as a whole number; a value no style can hold fails the layer.
int wholeSize(float Value, const char* What)
{
    if (!(Value >= 0 && Value <= 32767))
        throw ImportError(QStringLiteral("Недопустимое значение стиля слоя (%1).").arg(QLatin1String(What)));
    return int(std::trunc(Value));
}

// The table style of a DMF layer: CurrentStyle with the layer's colours, patterns and font.
engine::Style layerStyle(const TMapLayer& Layer)
{
    engine::Style s = CurrentStyle;
    s.SetLineColor(qint32(Layer.LineColor));
    if (const int style = lineStyleOf(Layer.LineStyle); style >= 0)
        s.SetLineStyle(style);
    s.SetLineWidthUnit(0);
    s.SetLineWidth(wholeSize(Layer.LineWidth, "LineWidth"));
    s.SetRegionColor(qint32(Layer.FillColor));
    if (const int pattern = fillPatternOf(Layer.FillPattern); pattern >= 0)
        s.SetRegionPattern(pattern);
    s.SetRegionTransparent(true);
    s.SetRegionBackColor(0xFFFFFF);
    s.SetRegionBorderColor(s.LineColor());
    s.SetRegionBorderStyle(s.LineStyle());
    s.SetRegionBorderWidthUnit(s.LineWidthUnit());
    s.SetRegionBorderWidth(s.LineWidth());
    s.SetTextFontName(Layer.FontName);
    s.SetTextFontSize(wholeSize(Layer.FontSize, "FontSize"));
    s.SetTextFontBold(Layer.FontStyle & 1);
    s.SetTextFontItalic(Layer.FontStyle & 2);
    s.SetTextFontUnderline(Layer.FontStyle & 4);
    s.SetTextFontStrikeOut(Layer.FontStyle & 8);
    s.SetTextFontColor(qint32(Layer.FontColor));
    s.SetSymbolType(0);
    s.SetSymbolCharacter(37);
    s.SetSymbolFontColor(0);
    s.SetSymbolFontName(QStringLiteral("ZAriruvavi"));
    s.SetSymbolFontSize(12);
    return s;
}

// The label settings of every imported layer (a setting refused is passed over).
void setLabelProperties(engine::Layer& Layer, const QString& Dataset)
{
    engine::LabelProperties lp = Layer.LabelProperties();
    const auto guarded = [](auto&& Set) {
        try {
            Set();
        } catch (const std::exception&) {
        }
    };
    lp.SetDataset(Dataset);
    guarded([&] { lp.SetLineType(0); });
    lp.SetDuplicate(true);
    lp.SetOverlap(true);
    guarded([&] { lp.SetLabelMax(100); });
    guarded([&] { lp.SetPosition(5); });
    guarded([&] {
        engine::Style s = lp.Style();
        s.SetTextFontName(QStringLiteral("Arial"));
        s.SetTextFontItalic(true);
        s.SetTextFontSize(7);
        s.SetTextFontColor(0);
        s.SetTextFontOpaque(true);
        s.SetTextFontBackColor(0xFFFFFF);
        lp.SetStyle(s);
    });
    lp.SetVisible(true);
    lp.SetLabelZoom(false);
    lp.SetLabelPartialObjects(true);
    lp.SetParallel(true);
    guarded([&] { lp.SetOffset(3); });
    lp.SetDataField(QString());
    Layer.LabelProperties() = lp;
}

// A DMF point in table axes: (Y, X). A coordinate that is no ordinary number fails the object.
engine::Point tablePoint(const T3DPoint& P)
{
    const double x = P.Y.ToDouble();
    const double y = P.X.ToDouble();
    if (!std::isfinite(x) || !std::isfinite(y))
        throw ImportError(QStringLiteral("Недопустимая координата."));
    return engine::Point(x, y);
}

engine::Points tablePoints(const TMapObject& Object, int First, int Last)
{
    engine::Points pts;
    for (int i = std::max(0, First); i <= Last && i < Object.PointCount(); ++i)
        pts.Add(tablePoint(Object.Points[std::size_t(i)]));
    return pts;
}

// The layers a DMF file gives tables: with objects, not a service layer, of a kind with a table.
bool importsLayer(const TMapLayer& Layer, TDmfTableKind& Kind)
{
    return Layer.ObjectCount() > 0 && Layer.ServiceNo == 0 && DmfTableKindOf(Layer.Kind, Kind);
}

QString preferredObjects(TDmfTableKind Kind)
{
    switch (Kind) {
    case TDmfTableKind::LinesRegions:
        return QStringLiteral("10");
    case TDmfTableKind::Symbols:
        return QStringLiteral("1");
    default:
        return QStringLiteral("0");
    }
}

QString manifestPath(const QString& Folder)
{
    return Folder + QLatin1Char('/') + QLatin1String(DmfImportManifestName);
}

QStringList readManifest(const QString& Folder)
{
    QFile file(manifestPath(Folder));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList names;
    for (QString line : engine::Cp1251Decode(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A name that is no plain file name is not ours: it is never used as a path.
        if (!line.isEmpty() && !line.contains(QLatin1Char('/')) && !line.contains(QLatin1Char('\\')) &&
            line != QStringLiteral(".") && line != QStringLiteral(".."))
            names << line;
    }
    return names;
}

void writeManifest(const QString& Folder, const QStringList& Names)
{
    QByteArray bytes;
    for (const QString& name : Names)
        bytes += engine::Cp1251Encode(name) + "\r\n";
    // The manifest only serves a later clearing: a failure to write it stops nothing.
    WriteWholeFile(manifestPath(Folder), bytes);
}

// Placement values of a label's first placement, 0 when it has none.
struct Placement {
    double X = 0, Y = 0;
    int O = 0;
};

Placement firstPlacement(const TMapLabel* Label)
{
    Placement p;
    if (!Label || Label->Placements.empty())
        return p;
    const TLabelInfo& info = Label->Placements.front();
    const double x = info.X.ToDouble();
    const double y = info.Y.ToDouble();
    p.X = std::isfinite(x) ? x : 0;
    p.Y = std::isfinite(y) ? y : 0;
    p.O = info.O;
    return p;
}

// A label made for its feature whose anchor waits for the feature's centre: the interior point of
// its geometry (a GEOS test each), found for a layer's labels at once on several threads.
struct PendingLabel {
    engine::Label Label;
    engine::GeometryData Geometry;
    engine::Point Centre; // known at once for a symbol or a text
    bool Known = false;
    bool Failed = false;
    Placement At;
};

// The centres not known yet, each on its own: one that fails (no point) loses its label only.
void findCentres(std::vector<PendingLabel>& Labels, std::size_t From, std::size_t To)
{
    for (std::size_t i = From; i < To; ++i) {
        PendingLabel& p = Labels[i];
        if (p.Known)
            continue;
        try {
            p.Centre = engine::GeometryOps::InteriorPoint(p.Geometry);
        } catch (...) {
            p.Failed = true;
        }
    }
}

// The centres on up to eight threads (each has its own GEOS context), in runs of the list.
void findCentres(std::vector<PendingLabel>& Labels)
{
    constexpr std::size_t LabelsPerThread = 256;
    const std::size_t count = Labels.size();
    const std::size_t threads = std::clamp<std::size_t>(
        std::min<std::size_t>(std::thread::hardware_concurrency(), count / LabelsPerThread), 1, 8);
    std::vector<std::thread> workers;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t from = count * t / threads;
        const std::size_t to = count * (t + 1) / threads;
        try {
            workers.emplace_back([&Labels, from, to] { findCentres(Labels, from, to); });
        } catch (const std::system_error&) {
            findCentres(Labels, from, to); // no thread to be had: this run on this thread
        }
    }
    findCentres(Labels, 0, count / threads);
    for (std::thread& w : workers)
        w.join();
}

} // namespace

struct TDmfImport::Impl {
    Impl(engine::Map& Work, TDmfFeedback& Feedback, const TDmfImportOptions& Options)
        : Work(Work), Feedback(Feedback), Options(Options)
    {
    }

    engine::Map& Work;
    TDmfFeedback& Feedback;
    TDmfImportOptions Options;
    TDMFLibrary Library;
    TVectorMap Map;
    QString DmfFile;
    TVectorRect Extent;
    bool Begun = false;

    // Per layer.
    QStringList ParamNames, FieldNames;
    std::vector<PendingLabel> Pending; // the layer's labels waiting for their centres
    QStringList Order;

    void cleanWorkMap()
    {
        try {
            Work.Datasets().RemoveAll();
        } catch (const std::exception&) {
        }
        try {
            Work.Layers().RemoveAll();
        } catch (const std::exception&) {
        }
    }

    bool linkAndPropose();
    // OK (go on, the layer passed over) or Cancel (the run ends): false for Cancel.
    bool askGoOn(const QString& Text) const
    {
        if (Options.NoError)
            return true;
        return AskConfirmation(Text, mbOKCancel) != mrCancel;
    }
    // One layer; false when the run ends (Cancel, Stop).
    bool importLayer(const TMapLayer& Source, TDmfTableKind Kind, const QString& Folder, QStringList& Files);
    bool createTable(const TMapLayer& Source, const QString& Name, const QString& Table, bool& Skip);
    // Objects of the layer; false when Stop was pressed.
    bool convertObjects(const TMapLayer& Source, const QString& Name, engine::Layer& Layer,
                        engine::Dataset& Dataset, const engine::Style& Style, int& OrderKey);
    void convertObject(const TMapObject& Object, const TDMFFillFlags& Flags, engine::Layer& Layer,
                       engine::Dataset& Dataset, const engine::Style& Style, int& OrderKey);
    // The label of a feature made ready in Pending; placeLabels places the layer's labels.
    void prepareLabel(engine::Layer& Layer, engine::Dataset& Dataset, const engine::Feature& Added,
                      const QString& LabelField, const TMapLabel* Label);
    void placeLabels(engine::Layer& Layer);
};

TDmfImport::TDmfImport(engine::Map& Work, TDmfFeedback& Feedback, const TDmfImportOptions& Options)
    : D(std::make_unique<Impl>(Work, Feedback, Options))
{
    D->cleanWorkMap();
}

TDmfImport::~TDmfImport()
{
    if (D->Begun)
        D->Feedback.End();
    D->cleanWorkMap();
}

mxProjection& TDmfImport::Projection()
{
    return D->Library.Projection;
}

QString TDmfImport::WorkspaceOf(const QString& DmfFile)
{
    return RemoveTrailingBackslash(QFileInfo(DmfFile).absolutePath()) + QLatin1Char('/') +
           ExtractFileTitle(DmfFile, false) + QStringLiteral(".gwp");
}

bool TDmfImport::Load(const QString& DmfFile)
{
    D->DmfFile = QFileInfo(DmfFile).absoluteFilePath();
    D->Feedback.Begin(QStringLiteral("Чтение файла DMF ..."));
    D->Begun = true;
    try {
        D->Map.LoadFromFile(DmfFile);
    } catch (const std::exception& e) {
        ShowError(QString(), QStringLiteral("Операция: Загрузить DMF файл. Ошибка: ") + errorText(e));
        return false;
    }
    return D->linkAndPropose();
}

bool TDmfImport::LoadBytes(const QByteArray& Bytes, const QString& FileName)
{
    D->DmfFile = QFileInfo(FileName).absoluteFilePath();
    D->Feedback.Begin(QStringLiteral("Чтение файла DMF ..."));
    D->Begun = true;
    try {
        DmfReader(D->Map).ReadBytes(Bytes);
        D->Map.FileName = FileName;
    } catch (const std::exception& e) {
        ShowError(QString(), QStringLiteral("Операция: Загрузить DMF файл. Ошибка: ") + errorText(e));
        return false;
    }
    return D->linkAndPropose();
}

bool TDmfImport::Impl::linkAndPropose()
{
    // A file damaged in its objects is imported as far as it is sound, saying what it lost.
    if (!Map.ReadDamage.isEmpty())
        ShowWarning(Map.ReadDamage);
    if (!Library.LinkMap(Map)) {
        ShowError(QString(), LastMessage);
        return false;
    }
    Library.LoadStyles();
    // DMF X is the northing: the table's X range is the extent's Y range and the other way round.
    Extent = Map.GetObjectsExtent();
    QString text;
    PlanCoordSysOfExtent(text, Extent.MinY, Extent.MaxY, Extent.MinX, Extent.MaxX);
    Library.Projection.Params = QStringLiteral("0,7");
    ParseProjectionParams(text, Library.Projection.CoordSys);
    return true;
}

bool TDmfImport::Impl::createTable(const TMapLayer& Source, const QString& Name, const QString& Table,
                                   bool& Skip)
{
    const QString operation =
        QStringLiteral("Операция: Создание таблицы \"") + Name + QStringLiteral("\".\r");
    Skip = true;
    engine::Fields fields;
    ParamNames.clear();
    FieldNames.clear();
    try {
        for (int j = 0; j < Source.ParamCount(); ++j) {
            QString field = MakeValidFieldName(Source.Params(j)->Name);
            if (field.isEmpty())
                field = QStringLiteral("поле") + QString::number(j + 1);
            // Two parameters whose names give the same field cannot both have a column.
            if (FieldNames.contains(field, Qt::CaseInsensitive))
                throw ImportError(QStringLiteral("Повторяется поле \"") + field + QStringLiteral("\"."));
            fields.AddStringField(field, 100);
            ParamNames << Source.Params(j)->Name;
            FieldNames << field;
        }
        if (Source.ParamCount() == 0)
            fields.AddStringField(QStringLiteral("id"), 200);
    } catch (const std::exception& e) {
        return askGoOn(operation + QStringLiteral("Ошибка: Добавление полей.\rПодробности: ") + errorText(e));
    }
    mxProjection plan;
    plan.Params = QStringLiteral("0,7");
    ParseProjectionParams(plan.Params, plan.CoordSys);
    plan.CoordSys.Bounds = Library.Projection.CoordSys.Bounds;
    if (!CreateTabFile(Table, plan, fields, false)) {
        // The first letter of "Cоздание" is the Latin C, as the message has always read.
        return askGoOn(operation + QStringLiteral("Ошибка: Cоздание файла \"") + Table +
                       QStringLiteral("\"."));
    }
    Skip = false;
    return true;
}

bool TDmfImport::Impl::importLayer(const TMapLayer& Source, TDmfTableKind Kind, const QString& Folder,
                                   QStringList& Files)
{
    const QString name = MakeDmfLayerFileName(Source.Name);
    const QString table = Folder + QLatin1Char('/') + name + QStringLiteral(".tab");
    try {
        engine::Style style = layerStyle(Source);
        Library.GetStyleByName(name, &style, style);
        Feedback.SetInfo(QStringLiteral("Импорт \"") + name + QStringLiteral("\"..."));
        Feedback.SetRange(Source.ObjectCount());
        Feedback.CloseTable(table);

        bool skip = false;
        if (!createTable(Source, name, table, skip))
            return false;
        if (skip)
            return true;
        // The sidecar says which objects the table prefers.
        WriteDmfTableSidecar(table, Kind);

        engine::Layer* layer = nullptr;
        engine::Dataset* dataset = nullptr;
        try {
            layer = &Work.Layers().Add(table, 1);
            dataset = &Work.Datasets().Add(6, *layer, layer->Name());
        } catch (const std::exception& e) {
            return askGoOn(QStringLiteral("Операция: Создание таблицы \"") + name +
                           QStringLiteral("\".\rОшибка: Открыть файл для редактирования \"") + table +
                           QStringLiteral("\".\rПодробности: ") + errorText(e));
        }
        setLabelProperties(*layer, dataset->Name());

        int orderKey = -1;
        bool goOn = true;
        {
            engine::LayerWriteBatch batch(*layer);
            goOn = convertObjects(Source, name, *layer, *dataset, style, orderKey);
            batch.Commit();
        }
        if (!goOn)
            return false;
        Files << table;
        if (Source.Id == 0 || orderKey < 0)
            orderKey = 0;
        Order << QString::number(orderKey) + QLatin1Char('-') + layer->Name();
    } catch (const std::exception& e) {
        return askGoOn(QStringLiteral("Операция: Обработка таблицы \"") + name +
                       QStringLiteral("\".\rОшибка: ") + errorText(e));
    }
    return true;
}

bool TDmfImport::Impl::convertObjects(const TMapLayer& Source, const QString& Name, engine::Layer& Layer,
                                      engine::Dataset& Dataset, const engine::Style& Style, int& OrderKey)
{
    // Rounding moves the map's numeric system around each point: it is put back after the layer.
    NumericCoordSysScope numeric(Work);
    // The layer's fill settings, the same for each of its objects.
    TDMFFillFlags flags;
    Library.GetFillFlagsByName(Name, flags);
    const int count =
        Options.MaxObjects >= 0 ? std::min(Options.MaxObjects, Source.ObjectCount()) : Source.ObjectCount();
    Pending.clear();
    bool goOn = true;
    for (int i = 0; i < count && goOn; ++i) {
        try {
            convertObject(*Source.Objects(i), flags, Layer, Dataset, Style, OrderKey);
        } catch (const std::exception&) {
            // The object is passed over; the next one follows.
        }
        goOn = Feedback.Step();
    }
    // The labels of the objects converted, also when Stop ended the layer.
    placeLabels(Layer);
    return goOn;
}

void TDmfImport::Impl::convertObject(const TMapObject& Object, const TDMFFillFlags& Flags,
                                     engine::Layer& Layer, engine::Dataset& Dataset,
                                     const engine::Style& Style, int& OrderKey)
{
    if (Object.PointCount() > 1 && Object.Points.front().Kind == 4)
        return;
    if (Object.PointCount() == 0)
        return;
    const engine::FeatureFactory& factory = Work.FeatureFactory();
    engine::Feature feature;
    int key = 0;
    if (Object.PointCount() == 1) {
        const engine::Point p = tablePoint(Object.Points.front());
        feature = factory.CreateSymbol(p, Style);
        SetFeaturePoint(feature, Work, p);
        key = 0;
    } else {
        const bool region = Object.IsSingleClosedContour();
        if (Object.Contours.empty()) {
            feature = factory.CreateLine(tablePoints(Object, 0, Object.PointCount() - 1), Style);
        } else {
            for (std::size_t c = 0; c < Object.Contours.size(); ++c) {
                const TPolyInfo& contour = Object.Contours[c];
                const engine::Points pts = tablePoints(Object, contour.First, contour.Last);
                if (c == 0)
                    feature = region ? factory.CreateRegion(pts, Style) : factory.CreateLine(pts, Style);
                else
                    feature.Parts().Add(pts);
            }
        }
        RoundFeatureCoords(feature, nullptr, Work, false);
        key = feature.Type() == engine::FeatureType::Region ? 2 : 1;
    }

    // Field values from the object's labels; the first visible one names the label field.
    engine::RowValues values(Dataset.Fields());
    QString labelField;
    const TMapLabel* shown = nullptr;
    for (int l = 0; l < Object.LabelCount(); ++l) {
        const TMapLabel* label = Object.Labels(l);
        if (!label->Param() || label->Text.contains(QLatin1Char('|')))
            continue;
        int at = -1;
        for (int k = 0; k < ParamNames.size() && at < 0; ++k)
            if (ParamNames[k].compare(label->Param()->Name, Qt::CaseInsensitive) == 0)
                at = k;
        if (at < 0)
            continue;
        try {
            values.Item(FieldNames[at]).SetValue(label->Text);
        } catch (const std::exception&) {
        }
        if (label->Visible && labelField.isEmpty()) {
            labelField = FieldNames[at];
            shown = label;
        }
    }
    const engine::Feature added = Layer.AddFeature(feature, values);
    OrderKey = std::max(OrderKey, key);

    if (!Options.LabelsNoBuild && !labelField.isEmpty()) {
        try {
            prepareLabel(Layer, Dataset, added, labelField, shown);
        } catch (const std::exception&) {
        }
    }

    if (Flags.Fill)
        TDMFLibrary::PlaceFillSymbols(Work, Layer, added, Flags, Style);
    if (Flags.Nodes)
        TDMFLibrary::PlaceNodeSymbols(Work, Layer, added, Flags, Style);
}

void TDmfImport::Impl::prepareLabel(engine::Layer& Layer, engine::Dataset& Dataset,
                                    const engine::Feature& Added, const QString& LabelField,
                                    const TMapLabel* Label)
{
    bool hasField = false;
    for (const engine::FieldDef& column : Layer.Columns())
        hasField = hasField || column.Name.compare(LabelField, Qt::CaseInsensitive) == 0;
    if (!hasField)
        Dataset.AddField(LabelField, LabelField);
    engine::LabelProperties& lp = Layer.LabelProperties();
    if (lp.DataField().isEmpty())
        lp.SetDataField(LabelField);

    PendingLabel pending;
    // A symbol's or a text's centre is its anchor; another feature's waits for placeLabels.
    const engine::FeatureType type = Added.Type();
    if (type == engine::FeatureType::Symbol || type == engine::FeatureType::Text) {
        pending.Centre = Added.Center();
        pending.Known = true;
    } else {
        pending.Geometry = Added.Geometry();
    }
    pending.At = firstPlacement(Label);
    engine::Label& label = pending.Label;
    label.SetCaption(Dataset.Value(Added, lp.DataField()).trimmed());
    label.SetPosition(lp.Position());
    label.SetOffset(lp.Offset());
    label.SetLineType(lp.LineType());
    label.SetStyle(lp.Style());
    label.SetFeatureKey(Added.FeatureKey());
    label.SetVisible(true);
    label.SetAngle(int(pending.At.O / 10));
    Pending.push_back(std::move(pending));
}

void TDmfImport::Impl::placeLabels(engine::Layer& Layer)
{
    findCentres(Pending);
    engine::Labels& labels = engine::Labels::Of(Layer);
    for (PendingLabel& p : Pending) {
        if (p.Failed)
            continue;
        try {
            p.Label.SetAnchor(p.Centre.X + p.At.Y, p.Centre.Y + p.At.X);
            labels.Add(p.Label);
        } catch (const std::exception&) {
        }
    }
    Pending.clear();
}

bool TDmfImport::Run(const QString& Folder, bool ClearFolder, QStringList& Files)
{
    Impl& d = *D;
    DmfCatalogueDir = Folder;

    // The layers that become tables, from the last to the first.
    struct Candidate {
        const TMapLayer* Layer;
        TDmfTableKind Kind;
    };
    std::vector<Candidate> candidates;
    for (int i = d.Map.LayerCount() - 1; i >= 0; --i) {
        TDmfTableKind kind = TDmfTableKind::NotLinked;
        if (importsLayer(*d.Map.Layers(i), kind))
            candidates.push_back({d.Map.Layers(i), kind});
        if (d.Options.MaxLayers >= 0 && int(candidates.size()) >= d.Options.MaxLayers)
            break;
    }
    QStringList names;
    for (const Candidate& c : candidates)
        names << MakeDmfLayerFileName(c.Layer->Name);

    if (ClearFolder)
        ClearDmfCatalogueTables(Folder, names);
    QDir().mkpath(Folder);
    // Every table this run may make is listed before it is made, so that a later clearing finds it.
    QStringList listed = readManifest(Folder);
    for (const QString& name : names)
        if (!listed.contains(name, Qt::CaseInsensitive))
            listed << name;
    if (!names.isEmpty())
        writeManifest(Folder, listed);

    d.Work.SetMapUnit(7);
    try {
        d.Work.SetZoom(5 * d.Work.PaperWidth());
    } catch (const std::exception&) {
    }

    d.Order.clear();
    for (const Candidate& c : candidates)
        if (!d.importLayer(*c.Layer, c.Kind, Folder, Files))
            return false;

    std::sort(d.Order.begin(), d.Order.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    QStringList order;
    for (const QString& entry : std::as_const(d.Order))
        order << entry.mid(2);

    if (!Files.isEmpty()) {
        const QString workspace = WorkspaceOf(d.DmfFile);
        const double zoom = double(d.Map.Scale()) / 100;
        const double centreX = (d.Extent.MinY + d.Extent.MaxY) / 2;
        const double centreY = (d.Extent.MaxX + d.Extent.MinX) / 2;
        if (WriteMapWorkspace(d.Work, workspace, &order, zoom, centreX, centreY, Folder))
            Files = QStringList{workspace};
    }
    return true;
}

void ClearDmfCatalogueTables(const QString& Folder, const QStringList& Tables)
{
    QSet<QString> names;
    for (const QString& t : Tables)
        names.insert(t.toCaseFolded());
    for (const QString& t : readManifest(Folder))
        names.insert(t.toCaseFolded());
    QStringList extensions = TableSetExtensions;
    extensions << QStringLiteral(".aaa");
    const QDir dir(Folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = info.fileName();
        const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString ext = file.mid(dot).toLower();
        if (!extensions.contains(ext) || !names.contains(file.left(dot).toCaseFolded()))
            continue;
        QFile::remove(info.absoluteFilePath());
    }
}
