/*
 * Turns a map window into the text lines of a workspace and adds them to the end of an existing
 * file. The layers come first, from the bottom up, each with its opening line before its keys and
 * its edited labels; the view and units, the DMF catalogue and the working set follow. The reader
 * opens each layer at the top and applies keys to the last one opened, so the order of the lines
 * is part of the format. The compact form stops after the layers' file names and visibility. The
 * working-set lists come from the rows of the catalogue's layers, read by single columns where the
 * table allows it.
 */
#include "documents/WorkspaceWriter.h"

#include "app/mapwindow/MapWindowContext.h"
#include "core/base/FixedText.h"
#include "core/base/Messages.h"
#include "core/base/Strings.h"
#include "core/coords/Projections.h"
#include "core/geometry/CoordRounding.h"
#include "core/layers/LayerLookup.h"
#include "core/settings/MapGlobal.h"
#include "core/settings/StyleText.h"
#include "documents/DocumentSettings.h"
#include "documents/WorkspaceFormat.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "engine/Map.h"
#include "engine/MapEngineError.h"
#include "engine/storage/MemoryTable.h"
#include "engine/storage/OpenTable.h"
#include "engine/storage/TableStorage.h"
#include "engine/view/Labels.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

QString styleText(const engine::Style& Style)
{
    QString text;
    StyleToText(Style, -1, text);
    return text;
}

// Records of the map's layers from the bottom up that a workspace lists.
QList<TMapXLayer*> writtenLayers(MapWindowContext& Window, bool Compact)
{
    QList<TMapXLayer*> result;
    const engine::Map& map = Window.Map();
    // The reader opens each layer above those before it, so the bottom one must be written first:
    // layers 1 to 3, counted from the top, are listed as 3, 2, 1, and 1 ends on top again.
    for (int i = map.Layers().Count(); i >= 1; --i) {
        const QString name = map.Layers().Item(i).Name();
        TMapXLayer* rec = FindLayerByName(Window.LayerRecords(), name);
        if (!rec || name == CosmeticLayerName || IsObjProcessLayerName(name) || rec->IsWorkSet)
            continue;
        // A compact workspace holds only file names, and a query layer cannot be described by one.
        if (Compact && IsQueryLayer(rec))
            continue;
        result.append(rec);
    }
    return result;
}

// LabelZoom goes before its two limits, because the reader takes LabelZoomMin and LabelZoomMax
// only when label zoom is already on. Offset and LabelMax are cut to 16 bits, the width the reader
// sets them in.
void writeLabelKeys(QStringList& Out, const engine::Layer& Layer)
{
    const engine::LabelProperties& lp = Layer.LabelProperties();
    auto key = [&Out](const char* Name, const QString& Value) {
        Out << QStringLiteral("/LAYER LabelProperties.") + QLatin1String(Name) + QLatin1Char('=') + Value;
    };
    Out << QStringLiteral("/LAYER AutoLabel=") + WorkspaceBoolText(Layer.AutoLabel());
    key("Style", styleText(lp.Style()));
    key("Visible", WorkspaceBoolText(lp.Visible()));
    key("LabelZoom", WorkspaceBoolText(lp.LabelZoom()));
    key("LabelZoomMin", WorkspaceRealText(lp.LabelZoomMin()));
    key("LabelZoomMax", WorkspaceRealText(lp.LabelZoomMax()));
    key("LineType", QString::number(lp.LineType()));
    key("Offset", QString::number(qint16(lp.Offset())));
    key("Parallel", WorkspaceBoolText(lp.Parallel()));
    key("Duplicate", WorkspaceBoolText(lp.Duplicate()));
    key("Overlap", WorkspaceBoolText(lp.Overlap()));
    key("LabelMax", QString::number(qint16(lp.LabelMax())));
    key("DataField", lp.DataField());
    key("Position", QString::number(lp.Position()));
    key("LabelPartialObjects", WorkspaceBoolText(lp.LabelPartialObjects()));
}

// Writes the labels that were edited and passes over the rest. Each starts with its "Index" line,
// since the reader finds the label there and applies the lines after it to that label. The number
// after "!LABEL" counts the labels written, not those of the layer.
void writeLabels(QStringList& Out, engine::Layer& Layer)
{
    engine::Labels& labels = Layer.Labels();
    // Labels mostly share their style: its text is made again only when the style changes.
    std::optional<engine::Style> lastStyle;
    QString lastStyleText;
    // Gives a reference to the one kept text, so a caller must use it before the next call changes
    // it.
    const auto labelStyleText = [&](const engine::Style& Style) -> const QString& {
        if (!lastStyle || !(*lastStyle == Style)) {
            lastStyle = Style;
            lastStyleText = styleText(Style);
        }
        return lastStyleText;
    };
    int k = 1;
    for (int i = 1; i <= labels.Count(); ++i) {
        const engine::Label& l = labels.Item(i);
        bool changed = false;
        // Any one of the marks 15 to 22 is enough to list the label.
        for (int mark = 15; mark <= 22; ++mark)
            changed = changed || l.Changed(mark);
        // Without such a mark a label is still listed when its visibility differs from the layer's
        // AutoLabel: one hidden on a layer that labels automatically, or one shown on a layer that
        // does not.
        if (!changed && l.Visible() != Layer.AutoLabel())
            changed = true;
        if (!changed)
            continue;
        Out << QStringLiteral("!LABEL ") + QString::number(k++);
        Out << QStringLiteral("/LABEL Index=") + QString::number(l.FeatureKey());
        if (l.Changed(14)) {
            Out << QStringLiteral("/LABEL AnchorX=") + WorkspaceRealText(l.AnchorX());
            Out << QStringLiteral("/LABEL AnchorY=") + WorkspaceRealText(l.AnchorY());
        }
        if (l.Changed(15))
            Out << QStringLiteral("/LABEL Angle=%1").arg(qint16(l.Angle()));
        if (l.Changed(16))
            Out << QStringLiteral("/LABEL Caption=") + WorkspaceCaptionText(l.Caption());
        if (l.Changed(18))
            Out << QStringLiteral("/LABEL LineType=%1").arg(l.LineType());
        if (l.Changed(19))
            Out << QStringLiteral("/LABEL MultiSegment=") + WorkspaceBoolText(l.MultiSegment());
        if (l.Changed(20))
            Out << QStringLiteral("/LABEL Offset=%1").arg(l.Offset());
        if (l.Changed(21))
            Out << QStringLiteral("/LABEL Position=%1").arg(l.Position());
        if (l.Changed(17))
            Out << QStringLiteral("/LABEL Style=") + labelStyleText(l.Style());
        if (l.Changed(22))
            Out << QStringLiteral("/LABEL Style=") + labelStyleText(l.Style());
        // Written for each listed label whatever its marks, since visibility alone may be the
        // reason it is listed.
        Out << QStringLiteral("/LABEL Visible=") + WorkspaceBoolText(l.Visible());
    }
}

// Writes the opening line of a layer and then its keys; N is the running number in the "!LAYER"
// line, and Rec must have a layer. A raster layer gets no selection, label or style keys, and a
// layer without a dataset gets no label keys.
void writeFullLayer(QStringList& Out, TMapXLayer& Rec, int N)
{
    engine::Layer& layer = *Rec.Layer;
    const bool raster = Rec.LayerType == 2;
    const bool labelled = !raster && !layer.Datasets().isEmpty();
    Out << QStringLiteral("!LAYER %1").arg(N);
    // This line must stand above the keys: the reader makes the layer current on "File" or "Query"
    // and would apply keys placed before it to the previous layer.
    if (Rec.Query.isEmpty())
        Out << QStringLiteral("/LAYER File=") + Rec.FileName +
                   (Rec.IsReadOnly() ? QStringLiteral(" [readonly]") : QString());
    else
        Out << QStringLiteral("/LAYER Query=") + Rec.Query;
    Out << QStringLiteral("/LAYER Visible=") + WorkspaceBoolText(layer.Visible());
    if (!raster)
        Out << QStringLiteral("/LAYER Selectable=") + WorkspaceBoolText(layer.Selectable());
    if (labelled)
        writeLabelKeys(Out, layer);
    Out << QStringLiteral("/LAYER ZoomLayer=") + WorkspaceBoolText(layer.ZoomLayer());
    Out << QStringLiteral("/LAYER ZoomMin=") + WorkspaceRealText(layer.ZoomMin());
    Out << QStringLiteral("/LAYER ZoomMax=") + WorkspaceRealText(layer.ZoomMax());
    if (!raster) {
        Out << QStringLiteral("/LAYER OverrideStyle=") + WorkspaceBoolText(layer.OverrideStyle());
        Out << QStringLiteral("/LAYER Style=") + styleText(layer.Style());
        Out << QStringLiteral("/LAYER ShowLineDirection=") + WorkspaceBoolText(layer.ShowLineDirection());
        Out << QStringLiteral("/LAYER ShowCentroids=") + WorkspaceBoolText(layer.ShowCentroids());
        Out << QStringLiteral("/LAYER ShowNodes=") + WorkspaceBoolText(layer.ShowNodes());
    }
    Out << QStringLiteral("/LAYER Cadastre=") + WorkspaceBoolText(Rec.IsCatalogue);
    Out << QStringLiteral("/LAYER Hidden=") + WorkspaceBoolText(Rec.Hidden);
    if (LayerFitsKind(&Rec, 8))
        writeLabels(Out, layer);
}

// ---- The working-set lists ----

// "obj_id" of every live object of a working-set layer in key order.
QStringList objectIds(MapWindowContext& Window, const QString& Name)
{
    // There are two ways to the same list: a stored column is read cell by cell, while a computed
    // field or a server table needs each feature. A missing layer gives an empty list, and deleted
    // rows are skipped in both ways.
    QStringList ids;
    TMapXLayer* rec = FindLayerByName(Window.LayerRecords(), Name);
    if (!rec || !rec->Layer)
        return ids;
    engine::Dataset* data = rec->GetDataset();
    const int count = rec->RecordCount();
    const std::shared_ptr<engine::OpenTable> table = rec->Layer->Table();
    if (data && table && table->Storage && !rec->IsServer) {
        // A stored column's value read alone from each live row.
        const engine::Fields fields = data->Fields();
        // IndexOf counts from 1 and gives 0 for no such field, hence field - 1 for the storage's
        // column below.
        const int field = fields.IndexOf(QStringLiteral("obj_id"));
        if (field == 0)
            return ids; // no row has an id
        const engine::Field& f = fields.Item(field);
        if (!f.IsComputed()) {
            QVariant value;
            for (int key = 1; key <= count; ++key)
                if (table->Storage->ReadValue(key, field - 1, value))
                    ids << f.ToText(value);
            return ids;
        }
    }
    for (int i = 1; i <= count; ++i) {
        try {
            const engine::Feature f = rec->Layer->GetFeatureByKey(QString::number(i));
            ids << (data ? data->Value(f, QStringLiteral("obj_id")) : QString());
        } catch (const std::exception&) {
            // A deleted row: passed over.
        }
    }
    return ids;
}

// "x*y*size" (and "*rotation"): the point, the style's text size and its rotation, composed in
// one buffer (a working set writes tens of thousands of them); coordinates cut and rounded by
// the program's rules.
void appendPointState(QString& Out, const engine::Point& P, int FontSize, qint16 Rotation, bool WithRotation)
{
    // Room for two coordinates, their separators and the whole numbers; the helpers below empty
    // the buffer into Out when the next part might not fit.
    char text[4 * FixedTextRoom];
    int used = 0;
    const auto flush = [&] {
        Out += QLatin1StringView(text, used);
        used = 0;
    };
    // The quick conversion writes straight into the buffer and gives the length. A length out of
    // range means its text cannot be used; the buffered part then goes out first, so that the
    // slower text lands in its right place.
    const auto coordinate = [&](double Value) {
        const double v = TruncCoord(Value);
        const int length = FixedTextQuick(CoordPrecision, v, text + used);
        if (length >= 0 && length <= FixedTextRoom) {
            used += length;
            return;
        }
        flush();
        Out += FloatToStrFixed(CoordPrecision, v);
    };
    const auto whole = [&](char Before, int Value) {
        // Keeps 12 characters free: one for the separator and 11 for the longest int,
        // "-2147483648".
        if (used >= int(sizeof text) - 12)
            flush();
        text[used++] = Before;
        used = int(std::to_chars(text + used, text + sizeof text, Value).ptr - text);
    };
    coordinate(P.X);
    text[used++] = '*';
    coordinate(P.Y);
    // Size 8 and rotation 90 end the state with "*8*90"; without rotation it ends with "*8".
    whole('*', FontSize);
    if (WithRotation)
        whole('*', Rotation);
    flush();
}

void appendPointState(QString& Out, const engine::Feature& F, bool WithRotation)
{
    const engine::Style s = F.Style();
    // The style's point size is what the text font of the style reports.
    appendPointState(Out, F.Point(), s.TextFontSize(), qint16(s.TextRotation()), WithRotation);
}

// The state of a point or text object read from its row as a feature of the layer would give
// it (its anchor in the layer's numbers, a text's rotation from its angle), without making
// the feature; false for objects of other kinds and for a text whose angle no style holds.
// Converted: the layer gives its objects in other numbers than its table's.
bool appendAnchorState(QString& Out, const engine::Layer& Layer, bool Converted,
                       const engine::GeometryData& G, const engine::Style& S, bool WithRotation)
{
    // Both refusals come before anything is added to Out, so the caller can still take the state
    // from the feature.
    if (G.Type != engine::FeatureType::Symbol && G.Type != engine::FeatureType::Text)
        return false;
    std::optional<engine::GeometryData> numeric;
    if (Converted) {
        // The conversion changes the geometry in place and G may lie in the table's own row, so a
        // copy is converted.
        numeric = G;
        Layer.GeometryToNumeric(*numeric);
    }
    const engine::GeometryData& g = numeric ? *numeric : G;
    qint16 rotation = S.TextRotation();
    if (g.Type == engine::FeatureType::Text) {
        // 89.6 becomes 90. An angle that rounds to a value outside -32768 to 32767 does not fit
        // the 16-bit rotation and is left to the feature.
        const long angle = std::lround(g.TextAngle);
        if (angle < std::numeric_limits<qint16>::min() || angle > std::numeric_limits<qint16>::max())
            return false;
        rotation = qint16(angle);
    }
    appendPointState(Out, g.Anchor, S.TextFontSize(), rotation, WithRotation);
    return true;
}

QString pointState(const engine::Feature& F, bool WithRotation)
{
    QString state;
    appendPointState(state, F, WithRotation);
    return state;
}

// Per plot: "P-" and the states of the layer's objects whose parent_id is P, in key order (the
// order of a search for "parent_id=P"), parted by "/". One pass over the layer serves every plot;
// a MapInfo or memory table gives each row's parent_id alone, and only the plots' objects are read.
QStringList childStates(MapWindowContext& Window, const QString& Name, const QStringList& Plots,
                        bool WithRotation)
{
    // Each plot has an empty state from the start, so a failed search means a row whose parent is
    // not in Plots, and a plot without objects still gets its entry.
    QHash<QString, QString> states;
    for (const QString& plot : Plots)
        states.insert(plot, QString());
    TMapXLayer* rec = FindLayerByName(Window.LayerRecords(), Name);
    int column = -1;
    if (rec && rec->Layer) {
        const QList<engine::FieldDef> columns = rec->Layer->Columns();
        // Unlike a field's index, this column counts from 0, and -1 means there is none. The name
        // matches in any letter case.
        for (int c = 0; c < columns.size() && column < 0; ++c)
            if (columns[c].Name.compare(QStringLiteral("parent_id"), Qt::CaseInsensitive) == 0)
                column = c;
    }
    const auto add = [&](const QString& Parent, const engine::Feature& F) {
        const auto at = states.find(Parent);
        if (at == states.end())
            return;
        if (!at->isEmpty())
            *at += QLatin1Char('/');
        appendPointState(*at, F, WithRotation);
    };
    // The row's object read in place and its state added after the plot's others; an object of
    // another kind is read as a feature.
    engine::GeometryData geometry;
    engine::Style style;
    // The coordinate systems are compared once for the layer, not again for each row.
    const bool converted = rec && rec->Layer && !(rec->Layer->FeatureCoordSys() == rec->Layer->CoordSys());
    const auto addRow = [&](QString& State, const engine::TableStorage& Storage, int Key) {
        if (!State.isEmpty())
            State += QLatin1Char('/');
        const qsizetype start = State.size();
        // A record the table keeps is used in place; otherwise the object is read into the two
        // variables above, which serve one row after another. When neither way gives a state, the
        // text is cut back to just after the separator and the feature is read.
        const engine::Record* kept = Storage.KeptRow(Key);
        bool done = false;
        if (kept) {
            done = appendAnchorState(State, *rec->Layer, converted, kept->Geometry, kept->ObjectStyle,
                                     WithRotation);
        } else if (Storage.ReadObject(Key, geometry, style)) {
            done = appendAnchorState(State, *rec->Layer, converted, geometry, style, WithRotation);
        }
        if (!done) {
            State.truncate(start);
            appendPointState(State, rec->Layer->GetFeatureByID(Key), WithRotation);
        }
    };
    const std::shared_ptr<engine::OpenTable> table = column >= 0 ? rec->Layer->Table() : nullptr;
    const engine::TableStorage* storage = table ? table->Storage.get() : nullptr;
    // Tables with compact rows and memory tables can give the column alone; for the others the
    // last branch goes through the features.
    const engine::TableStorage* mapInfo = storage && storage->KeepsRowsCompact() ? storage : nullptr;
    const auto* memory = dynamic_cast<const engine::MemoryTable*>(storage);
    if (mapInfo || memory) {
        // A row's parent_id read alone (in place where the table keeps records), nullptr for a
        // deleted row.
        QVariant value;
        const QVariant none;
        const auto parentOf = [&](int Key) -> const QVariant* {
            if (mapInfo)
                return mapInfo->ReadValue(Key, column, value) ? &value : nullptr;
            const engine::Record* row = memory->KeptRow(Key);
            if (row == nullptr)
                return nullptr;
            // A row with fewer values than the table has columns counts as one with an empty
            // parent_id.
            return column < row->Values.size() ? &row->Values.at(column) : &none;
        };
        // The plots whose id is a number's own text, found by the number a whole-number column
        // gives without writing it out.
        QHash<qlonglong, QString*> byNumber;
        // Plot "7" is found by the number 7. Plot "007" also parses to 7, but its text differs
        // from "7", so it stays out and can match only a value compared as text. The pointers into
        // states hold because nothing is inserted there afterwards.
        for (auto at = states.begin(); at != states.end(); ++at) {
            bool whole = false;
            const qlonglong n = at.key().toLongLong(&whole);
            if (whole && QString::number(n) == at.key())
                byNumber.insert(n, &at.value());
        }
        const int count = storage->RowCount();
        for (int key = 1; key <= count; ++key) {
            // A kept row's values lie apart from the row: fetched a few rows ahead.
            if (memory && key + 8 <= count)
                if (const engine::Record* ahead = memory->KeptRow(key + 8))
                    __builtin_prefetch(ahead->Values.constData());
            const QVariant* parent = parentOf(key);
            if (parent == nullptr)
                continue;
            QString* state = nullptr;
            const int type = parent->typeId();
            // The number is read from the variant's own storage by its exact type, with no detour
            // through text; values of other types are compared as trimmed text.
            if (type == QMetaType::Int || type == QMetaType::LongLong) {
                const qlonglong n = type == QMetaType::Int
                                        ? *static_cast<const int*>(parent->constData())
                                        : *static_cast<const qlonglong*>(parent->constData());
                state = byNumber.value(n, nullptr);
            } else {
                const auto at = states.find(parent->toString().trimmed());
                state = at == states.end() ? nullptr : &*at;
            }
            if (state == nullptr)
                continue;
            // The length before this row's separator. An exception in addRow cuts the state back
            // to it, so neither a lone "/" nor half a state is left.
            const qsizetype mark = state->size();
            try {
                addRow(*state, *storage, key);
            } catch (const std::exception&) {
                // An object that cannot be read belongs to no plot.
                state->truncate(mark);
            }
        }
    } else if (column >= 0) {
        // The slow way: each object is read as a feature and its row's values are fetched by its
        // key.
        const engine::Features all = rec->Layer->AllFeatures();
        for (int i = 1; i <= all.Count(); ++i) {
            try {
                const engine::Feature& f = all.Item(i);
                add(rec->Layer->RowData(f.FeatureKey()).value(column).toString().trimmed(), f);
            } catch (const std::exception&) {
                // An object whose values cannot be read belongs to no plot.
            }
        }
    }
    QStringList entries;
    entries.reserve(Plots.size());
    // With objects A and B in plot 5 and none in plot 7 the entries are "5-A/B" and "7-". They
    // follow Plots, so they stand in the order of the ids in the plots list.
    for (const QString& plot : Plots)
        entries << plot + QLatin1Char('-') + states.value(plot);
    return entries;
}

struct TAdjoinVis {
    // First and Second are the states of the objects with the roles "le1" and "le2".
    QString Id, First, Second;
    bool Listed = false; // has an object of a known role
};

// Groups the layer's rows by obj_id, in the order in which each id first appears, and gives one
// entry per id. States A and B of the roles "le1" and "le2" give "12-A/B"; an id that has only
// unknown roles gives "12". Rows that cannot be read are skipped. If a role comes twice for an id,
// the later row replaces the earlier one.
QStringList adjoinerStates(MapWindowContext& Window)
{
    QList<TAdjoinVis> adjoiners;
    TMapXLayer* rec = FindLayerByName(Window.LayerRecords(), QStringLiteral("smezhiniki"));
    if (rec && rec->Layer) {
        engine::Dataset* data = rec->GetDataset();
        const int count = rec->RecordCount();
        for (int i = 1; i <= count; ++i) {
            engine::Feature f;
            QString id, role;
            try {
                f = rec->Layer->GetFeatureByKey(QString::number(i));
                if (data) {
                    id = data->Value(f, QStringLiteral("obj_id"));
                    role = data->Value(f, QStringLiteral("parent_rel"));
                }
            } catch (const std::exception&) {
                continue;
            }
            int at = -1;
            for (int k = 0; k < adjoiners.size(); ++k)
                if (adjoiners[k].Id == id) {
                    at = k;
                    break;
                }
            if (at < 0) {
                adjoiners.append({id, {}, {}, false});
                at = int(adjoiners.size()) - 1;
            }
            TAdjoinVis& a = adjoiners[at];
            // A symbol leaves its part empty while the id still counts as listed: a symbol for
            // "le1" and a state B for "le2" give "12-/B".
            const bool symbol = f.TypeCode() == int(engine::FeatureType::Symbol);
            if (role == QStringLiteral("le1"))
                a.First = symbol ? QString() : pointState(f, false);
            else if (role == QStringLiteral("le2"))
                a.Second = symbol ? QString() : pointState(f, false);
            else if (role != QStringLiteral("brd") && role != QStringLiteral("lin") &&
                     role != QStringLiteral("nam"))
                continue;
            // The roles "brd", "lin" and "nam" add no state but do reach this line, so an id that
            // has only these gives "12-/".
            a.Listed = true;
        }
    }
    QStringList entries;
    for (const TAdjoinVis& a : std::as_const(adjoiners))
        entries << (a.Listed ? a.Id + QLatin1Char('-') + a.First + QLatin1Char('/') + a.Second : a.Id);
    return entries;
}

} // namespace

// Gives code outside this file the same label keys that a workspace holds, so both keep one form.
void WorkspaceLabelKeyLines(QStringList& Out, const engine::Layer& Layer)
{
    writeLabelKeys(Out, Layer);
}

void WorkspaceEditedLabelLines(QStringList& Out, engine::Layer& Layer)
{
    writeLabels(Out, Layer);
}

// Joins five lists with ";": the ids of the quarters, the ids of the plots, the states from
// "tohki", the adjoiners and the states from "dliny". A list is known by its place alone, so the
// order and the number of separators must stay. Without plots the result is empty, even when there
// are quarters.
QString WorkSetParams(MapWindowContext& Window)
{
    const QStringList quarters = objectIds(Window, QStringLiteral("kvartal"));
    const QStringList plots = objectIds(Window, QStringLiteral("dilanka"));
    if (plots.isEmpty())
        return {};
    QStringList lists{quarters.join(QLatin1Char(',')), plots.join(QLatin1Char(','))};
    if (CadastreNoSaveWork) {
        // Empty lists hold the last three places: quarter 3 with plots 5 and 7 gives "3;5,7;;;".
        lists << QString() << QString() << QString();
    } else {
        lists << childStates(Window, QStringLiteral("tohki"), plots, false).join(QLatin1Char(','));
        lists << adjoinerStates(Window).join(QLatin1Char(','));
        // These states carry the rotation as a fourth part; those from "tohki" end with the size.
        lists << childStates(Window, QStringLiteral("dliny"), plots, true).join(QLatin1Char(','));
    }
    return lists.join(QLatin1Char(';'));
}

// Collects the lines of one window without touching a file. The working set comes after the layers
// because the reader restores it only when the catalogue is already open.
QStringList WorkspaceWindowLines(MapWindowContext& Window)
{
    QStringList out;
    const bool compact = SaveGWPCompact;
    const QList<TMapXLayer*> layers = writtenLayers(Window, compact);
    int n = 1;
    for (TMapXLayer* rec : layers) {
        if (compact) {
            out << QStringLiteral("!LAYER %1").arg(n++);
            // The folder is dropped. The reader takes a bare name in the folder of the workspace
            // file, so a compact workspace is first read against the tables beside it.
            out << QStringLiteral("/LAYER File=") + QFileInfo(WorkspacePathValue(rec->FileName)).fileName();
            out << QStringLiteral("/LAYER Visible=") + WorkspaceBoolText(rec->Layer && rec->Layer->Visible());
        } else {
            writeFullLayer(out, *rec, n++);
        }
    }
    // A window with nothing to list still gets one layer line, for which the reader opens nothing.
    if (layers.isEmpty())
        out << QStringLiteral("!LAYER 1") << QStringLiteral("/LAYER Empty");
    if (compact)
        return out;

    engine::Map& map = Window.Map();
    out << QString();
    // The zoom is divided by the paper width, so 10 on a paper 20 wide is written as 0.5, and the
    // reader multiplies it by the width of its own window. For a paper without width 0 is written
    // instead of dividing by zero, and the reader passes over such a view.
    const double paper = map.PaperWidth();
    out << QStringLiteral("/MAP Zoom=") + WorkspaceRealText(paper > 0 ? map.Zoom() / paper : 0) +
               QLatin1Char(',') + WorkspaceRealText(map.CenterX()) + QLatin1Char(',') +
               WorkspaceRealText(map.CenterY());
    out << QStringLiteral("/MAP Rotation=") + WorkspaceRealText(map.Rotation());
    mxProjection projection;
    // With a raster layer in the map, or a display system for which no projection is found, the
    // line is left out and the reader does not touch the display system.
    if (!MapHasRasterLayer(map, Window.LayerRecords()) &&
        FindProjectionOfCoordSys(map.DisplayCoordSys(), projection)) {
        QString clause;
        ProjectionClause(projection, clause);
        out << QStringLiteral("/MAP DisplayCoordSys=") + clause;
    }
    out << QStringLiteral("/MAP MapUnit=%1").arg(map.MapUnit());
    out << QStringLiteral("/MAP AreaUnit=%1").arg(map.AreaUnit());
    out << QStringLiteral("/DMF Catalog=") + Window.DmfCatalogue();
    const QString params = WorkSetParams(Window);
    // Without a working set the precision is not written either, and the reader then uses its
    // default of 2.
    if (!params.isEmpty()) {
        out << QString();
        out << QStringLiteral("/CADASTRE Params=") + params;
        out << QStringLiteral("/CADASTRE CoordPre=%1").arg(CoordPrecision);
    }
    return out;
}

// All the bytes are made before the file is opened, so an error while the lines are collected
// leaves the file untouched. On failure the result is false and LastMessage holds the reason.
bool WriteWorkspace(MapWindowContext& Window, const QString& FileName)
{
    QByteArray bytes;
    try {
        bytes = WorkspaceLinesBytes(WorkspaceWindowLines(Window));
    } catch (const std::exception& e) {
        LastMessage =
            OperationErrorText(QStringLiteral("Сохранение рабочего набора"), QString::fromUtf8(e.what()));
        return false;
    }
    QFile file(FileName);
    // The file must exist already and is added to at its end, after whatever it holds. The flush
    // brings out errors of buffered data while they can still be reported; a short write counts as
    // a failure too.
    if (!file.open(QIODevice::Append | QIODevice::ExistingOnly) || file.write(bytes) != bytes.size() ||
        !file.flush()) {
        LastMessage = OperationErrorText(QStringLiteral("Сохранение рабочего набора"),
                                         QStringLiteral("Ошибка записи файла \"%1\".").arg(FileName));
        return false;
    }
    return true;
}
