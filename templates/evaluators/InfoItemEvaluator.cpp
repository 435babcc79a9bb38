/*
 * Answers numbered information items with text about the working set of the active map window.
 * EvalInfoItem turns the name into a number, collects the layers and lets InfoItems::Evaluate
 * choose how to walk them: over the plots, over each plot's children, or through the explication
 * writers. What is written for one object is passed in as an ObjectText function, so the walks
 * know nothing of the attributes. Missing layers lead to an empty text. EvalLandUseCodeArea stands
 * apart and sums the land uses of one code.
 */
#include "templates/evaluators/TemplateFieldEvaluators.h"

#include "core/base/Strings.h"
#include "core/layers/MapLayersHost.h"
#include "core/layers/MapXLayer.h"
#include "engine/Dataset.h"
#include "engine/Layer.h"
#include "templates/evaluators/Explications.h"
#include "templates/evaluators/WorkSetLayers.h"
#include "templates/host/ReportsHost.h"
#include "templates/names/InfoItems.h"
#include "templates/objects/TTemplMap.h"
#include "templates/reports/PlotAttributeText.h"
#include "templates/reports/PlotCatalogue.h"

#include <QSet>

#include <cmath>
#include <exception>
#include <functional>
#include <memory>

namespace {

using K = TPlotText;
const QChar Cr = QLatin1Char('\r');
const QString Ha = QStringLiteral(" га.");
const QString None = QStringLiteral("Відсутні");

// The text of one object of a layer.
using ObjectText = std::function<QString(const engine::Feature&, const engine::Dataset&)>;

ObjectText kind(K Kind)
{
    // Kind is captured by value because the returned function is called after this one has ended.
    return
        [Kind](const engine::Feature& F, const engine::Dataset& D) { return PlotAttributeText(F, D, Kind); };
}

ObjectText summary(K Code, K Name, bool WithArea)
{
    // Code "10", name "Рілля" and area "0.2500" give "10 Рілля - 0.2500 га.", or "10 Рілля"
    // without the area.
    return [=](const engine::Feature& F, const engine::Dataset& D) {
        QString t = PlotAttributeText(F, D, Code) + QLatin1Char(' ') + PlotAttributeText(F, D, Name);
        if (WithArea)
            t += QStringLiteral(" - ") + PlotAttributeText(F, D, K::AreaHa) + Ha;
        return t;
    };
}

// A catalogue of the object with the numbered points of the working set, Cut texts deleted.
ObjectText catalogue(TMapXLayer* Points, int Kind, const QStringList& Cut = {})
{
    // The cuts are made in the finished text, one after the other, and each removes every
    // occurrence of its phrase.
    return [=](const engine::Feature& F, const engine::Dataset&) {
        QString text = PlotCatalogueText(F, Points, Kind);
        for (const QString& c : Cut)
            text.remove(c);
        return text;
    };
}

QString areaSum(double Sum)
{
    return FormatFloatMask(QStringLiteral("0.0000"), Sum);
}

// Evaluates one item over the layers it was given. It holds no state between calls.
class InfoItems {
public:
    explicit InfoItems(const TWorkSetLayers& W) : W_(W) {}

    QString Evaluate(int Item) const;

private:
    // The texts of the plots joined by carriage returns; "" without the plot layer.
    QString overPlots(const ObjectText& Text) const
    {
        // The dataset is fetched once for the whole walk; without it there is nothing to read
        // attributes from.
        const engine::Dataset* data = W_.PlotData();
        if (!data)
            return QString();
        QStringList texts;
        for (const engine::Feature& plot : W_.AllPlots())
            texts << Text(plot, *data);
        return texts.join(Cr);
    }
    // The texts of each plot's children joined by Sep, the plots' blocks by Sep (empty blocks too);
    // Keep decides for each child whether it is written.
    QString
    overChildren(TMapXLayer* Child, const ObjectText& Text, const QString& Sep = QString(Cr),
                 const std::function<bool(const engine::Feature&, const engine::Dataset&)>& Keep = {}) const
    {
        // Child is dereferenced only after LayerData has given a dataset for it, so callers may
        // pass a layer without checking it.
        const engine::Dataset* plots = W_.PlotData();
        const engine::Dataset* children = LayerData(Child);
        if (!plots || !children)
            return QString();
        QStringList blocks;
        for (const engine::Feature& plot : W_.AllPlots()) {
            QStringList texts;
            for (const engine::Feature& child : W_.Children(plot, *Child))
                if (!Keep || Keep(child, *children))
                    texts << Text(child, *children);
            // A plot without children still adds its block, which keeps the blocks in step with
            // the plots. With no child in the first plot and "a", "b" in the second, the result is
            // a carriage return, "a", a carriage return and "b".
            blocks << texts.join(Sep);
        }
        return blocks.join(Sep);
    }
    // The sum of the areas of the plots or of every plot's children; "" without the layers.
    QString sumOver(TMapXLayer* Child) const
    {
        const engine::Dataset* plots = W_.PlotData();
        // A null Child stands for the plots themselves, not for a missing layer. A caller that
        // wants a child layer must therefore check it first, or it would get the plots' sum.
        const engine::Dataset* children = Child ? LayerData(Child) : plots;
        if (!plots || !children)
            return QString();
        double sum = 0;
        for (const engine::Feature& plot : W_.AllPlots()) {
            if (!Child) {
                // The hectares are read back from the attribute text, so the sum is built from the
                // same figures that the area items show.
                sum += TextNumber(PlotAttributeText(plot, *plots, K::AreaHa));
                continue;
            }
            for (const engine::Feature& child : W_.Children(plot, *Child))
                sum += TextNumber(PlotAttributeText(child, *children, K::AreaHa));
        }
        return areaSum(sum);
    }
    QString extendedArea() const
    {
        const engine::Dataset* data = W_.PlotData();
        if (!data)
            return QString();
        const engine::Features plots = W_.AllPlots();
        QStringList texts;
        // Features count from 1, and so do the labels. A single plot gives "S загальна=0.2500
        // га.", while two plots give lines beginning "S1=" and "S2=".
        for (int i = 1; i <= plots.Count(); ++i) {
            const QString area = PlotAttributeText(plots.Item(i), *data, K::AreaHa);
            texts << (plots.Count() == 1 ? QStringLiteral("S загальна=")
                                         : QStringLiteral("S") + QString::number(i) + QLatin1Char('=')) +
                         area + Ha;
        }
        return texts.join(Cr);
    }
    // Adjoiner parts, each obj_id only at its first occurrence.
    QString boundaries(K Kind) const
    {
        // The set is new for every call but spans all plots, so an adjoiner shared by two plots is
        // written under the first only. It is held by a shared pointer because std::function may
        // copy the filter, and all copies must see the same ids; it also lets the filter, whose
        // call operator is const, add to the set.
        auto seen = std::make_shared<QSet<QString>>();
        return overChildren(W_.Adjoiners, kind(Kind), QString(Cr),
                            [seen](const engine::Feature& F, const engine::Dataset& D) {
                                const QString id = PlotAttributeText(F, D, K::ObjectId);
                                if (seen->contains(id))
                                    return false;
                                seen->insert(id);
                                return true;
                            });
    }
    QString orNone(const QString& Text) const { return Text.isEmpty() ? None : Text; }
    QString withPoints(int Kind, const QStringList& Cut, TMapXLayer* Of) const
    {
        // The catalogue takes its point numbers from the points layer, so without that layer no
        // text is made.
        if (!W_.Points)
            return QString();
        // The plots are the outer level of the walk and have no parent, so they go through
        // overPlots; any other layer is walked as children of the plots.
        if (Of == W_.Plots)
            return overPlots(catalogue(W_.Points, Kind, Cut));
        return overChildren(Of, catalogue(W_.Points, Kind, Cut));
    }
    // The scale comes from the shared LastMapZoom, not from the layers: a zoom of 25 gives
    // "1:2500". Rounding comes after the multiplication, so fractions of the zoom count.
    QString scale() const { return QStringLiteral("1:") + QString::number(std::llround(LastMapZoom * 100)); }
    TExplicationPlots explicationPlots(TMapXLayer* Child) const;
    QString landUseExplication(int Item) const;

    // Only a reference is kept, so the layer set must outlive this object.
    const TWorkSetLayers& W_;
};

// Reads the plots and the children of one layer into plain records, so that the explication
// writers need no map objects. Without either dataset the list is empty, and the writers make an
// empty text of it.
TExplicationPlots InfoItems::explicationPlots(TMapXLayer* Child) const
{
    TExplicationPlots result;
    const engine::Dataset* plots = W_.PlotData();
    const engine::Dataset* children = LayerData(Child);
    if (!plots || !children)
        return result;
    for (const engine::Feature& plot : W_.AllPlots()) {
        TExplicationPlot p;
        p.Area = TextNumber(PlotAttributeText(plot, *plots, K::AreaHa));
        for (const engine::Feature& child : W_.Children(plot, *Child)) {
            // The area is read once and used both as a number for the sums and as text for the
            // rows, so the two cannot differ in source.
            const QString areaText = PlotAttributeText(child, *children, K::AreaHa);
            // The layer passed in decides which list is filled; the other list of the plot stays
            // empty.
            if (Child == W_.LandUses)
                p.LandUses.append({PlotAttributeText(child, *children, K::LandUseCode),
                                   PlotAttributeText(child, *children, K::LandUseGroup),
                                   PlotAttributeText(child, *children, K::LandUseInfo), TextNumber(areaText),
                                   areaText});
            else
                p.Restrictions.append({PlotAttributeText(child, *children, K::RestrictionCode),
                                       PlotAttributeText(child, *children, K::RestrictionName),
                                       PlotAttributeText(child, *children, K::RestrictionInfo),
                                       TextNumber(areaText)});
        }
        // Plots without children are kept as well, since their own area belongs to the total.
        result.append(p);
    }
    return result;
}

QString InfoItems::landUseExplication(int Item) const
{
    if (!W_.Plots || !W_.LandUses)
        return QString();
    QStringList list;
    // Item 84 has a code list of its own; 45 and 81 share the other one. The list is read before
    // the plots, so an unreadable file ends the work early.
    const QString file = Item == 84 ? QStringLiteral("code_6zem2.txt") : QStringLiteral("code_6zem.txt");
    if (!ReadExplicationCodeList(CodeListFile(file), list))
        return QString();
    const TExplicationPlots plots = explicationPlots(W_.LandUses);
    if (Item == 45)
        return LandUseExplicationLines(list, plots);
    if (Item == 81)
        return LandUseExplicationColumns(list, plots);
    // Evaluate passes only 45, 81 and 84, so 84 is what remains here.
    return LandUseExplicationSecondList(list, plots);
}

QString InfoItems::Evaluate(int Item) const
{
    TMapXLayer* const uses = W_.LandUses;
    TMapXLayer* const limits = W_.Restrictions;
    // Numbers without a case fall to the default and give an empty text.
    switch (Item) {
    case 1:
        return overPlots(kind(K::AreaHa));
    case 2:
        return extendedArea();
    case 3:
        return sumOver(nullptr);
    case 4:
        return overPlots(kind(K::Perimeter));
    case 5:
        return overPlots(kind(K::PurposeCode));
    case 6:
        return overPlots(kind(K::PurposeName));
    case 7:
        return overPlots(kind(K::Cipher));
    case 8:
        return overPlots(kind(K::CipherName));
    case 9:
        // Items 9 and 12 to 14 differ only in the catalogue kind that is passed on to
        // PlotCatalogueText.
        return withPoints(104, {}, W_.Plots);
    case 12:
        return withPoints(105, {}, W_.Plots);
    case 13:
        return withPoints(107, {}, W_.Plots);
    case 14:
        return withPoints(110, {}, W_.Plots);
    case 18:
        return overPlots(summary(K::PurposeCode, K::PurposeName, true));
    case 19:
        return overPlots(summary(K::PurposeCode, K::PurposeName, false));
    case 20:
        return overPlots(kind(K::VertexCount));
    case 22:
        return overPlots(kind(K::Owner));
    case 29:
        return overChildren(uses, kind(K::AreaHa));
    case 30:
        // The check is needed because sumOver takes null as the plots: without it a missing
        // land-use layer would give the plots' area.
        return uses ? sumOver(uses) : QString();
    case 31:
        return overChildren(uses, kind(K::Perimeter));
    case 32:
        return overChildren(uses, kind(K::LandUseCode));
    case 33:
        return overChildren(uses, kind(K::LandUseName));
    case 36:
        return overChildren(uses, summary(K::LandUseCode, K::LandUseName, true));
    case 37:
        // Code and name are joined by a point here, where summary would put a space: "10" and
        // "Рілля" give "10.Рілля".
        return overChildren(uses, [](const engine::Feature& F, const engine::Dataset& D) {
            return PlotAttributeText(F, D, K::LandUseCode) + QLatin1Char('.') +
                   PlotAttributeText(F, D, K::LandUseName);
        });
    case 45:
    case 81:
    case 84:
        return landUseExplication(Item);
    case 46:
        return overChildren(limits, kind(K::AreaHa));
    case 47:
        return overChildren(limits, kind(K::Perimeter));
    case 48:
        return overChildren(limits, kind(K::RestrictionCode));
    case 49:
        return overChildren(limits, kind(K::RestrictionName));
    case 50:
        // The same catalogue kind as item 9, made for each restriction and with two phrases taken
        // out of the text.
        return withPoints(
            104, {QStringLiteral("обчислення площі земельної ділянки"), QStringLiteral("Відомість")}, limits);
    case 51:
        return withPoints(105, {QStringLiteral("дирекційних кутів і відстаней"), QStringLiteral("Каталог")},
                          limits);
    case 53:
        // The layers are checked before orNone, so that "Відсутні" is written only when they
        // exist; a missing layer gives an empty text instead.
        return W_.Plots && limits
                   ? orNone(overChildren(limits, summary(K::RestrictionCode, K::RestrictionName, true)))
                   : QString();
    case 54:
        return W_.Plots && limits
                   ? orNone(overChildren(limits, kind(K::RestrictionCode), QStringLiteral("; ")))
                   : QString();
    case 64:
        return boundaries(K::AdjoinerBoundary);
    case 65:
        return boundaries(K::AdjoinerName);
    case 80:
        return scale();
    case 82:
        return W_.Plots && limits ? RestrictionExplication(explicationPlots(limits)) : QString();
    // Buildings are read from the land-use layer; RealEstateExplication picks them out by their
    // letter and kind.
    case 83:
        return W_.Plots && uses ? RealEstateExplication(explicationPlots(uses)) : QString();
    default:
        return QString();
    }
}

} // namespace

QString EvalInfoItem(ReportsHost& Host, const QString& Name, const QString& /*Rows*/)
{
    ReportsMapWindow* window = Host.ActiveMapWindow();
    if (!window)
        return QString();
    const int item = InfoItemFromName(Name, 0);
    // Item numbers outside 1 to 84 end here, before any layer is collected.
    if (item < 1 || item > 84)
        return QString();
    try {
        // The layer set is a named local because InfoItems only refers to it; it must last until
        // Evaluate returns.
        const TWorkSetLayers layers = TWorkSetLayers::Of(window->Layers());
        return InfoItems(layers).Evaluate(item);
    } catch (const std::exception&) {
        return QString();
    }
}

QString EvalLandUseCodeArea(ReportsHost& Host, const QString& Code)
{
    // Declared before the try block because it is formatted on every path: without a window or the
    // needed layers the result is a formatted zero, not an empty text as in EvalInfoItem.
    double sum = 0;
    try {
        ReportsMapWindow* window = Host.ActiveMapWindow();
        // The working set is collected only when the window has a layer "cadastre", a condition
        // that EvalInfoItem does not set.
        if (window && window->Layers().FindLayer(QStringLiteral("cadastre"))) {
            const TWorkSetLayers w = TWorkSetLayers::Of(window->Layers());
            const engine::Dataset* uses = LayerData(w.LandUses);
            if (w.Plots && uses)
                for (const engine::Feature& plot : w.AllPlots())
                    for (const engine::Feature& use : w.Children(plot, *w.LandUses))
                        if (PlotAttributeText(use, *uses, K::LandUseCode).startsWith(Code))
                            sum += TextNumber(PlotAttributeText(use, *uses, K::AreaHa));
        }
    } catch (const std::exception&) {
    }
    return FloatToStrFixed(4, sum);
}
