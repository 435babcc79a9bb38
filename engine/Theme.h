// A thematic map on a dataset: ranges, bar or pie charts, graduated symbols, dot density or
// individual values of one or more fields (columns or computed fields of the dataset). The theme
// computes its classes from the table's rows and keeps them until the table or a setting changes;
// drawing and the legend box come with the map view (ThemePainter).
//
// Classes: ranges split the values into RangeCount classes of equal counts (method 0) or of equal
// widths (method 1), coloured along the ramp StartColor -> EndColor; a class takes the values from
// its Low up to but not including its High, the last one includes its High too. Individual values
// give each distinct value its own colour (numbers in numeric order, texts ignoring case).
// Rows whose value is null or cannot be computed are left out of every class.
// With `compute` off the classes are made once, when the theme is added, and kept afterwards (new
// values outside them are not drawn).
#pragma once

#include "engine/Legend.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace engine {

class Dataset;
struct OpenTable;

enum class ThemeKind : int {
    Ranges = 0,
    BarChart = 1,
    PieChart = 2,
    GraduatedSymbols = 3,
    DotDensity = 4,
    IndividualValues = 5
};

class Theme {
public:
    struct Bin {
        double Low = 0, High = 0; // ranges
        QString Value;            // individual values
        qint32 Color = 0;         // b*65536 + g*256 + r
        int Count = 0;            // rows in the class
    };

    // Use Themes::Add.
    Theme(engine::Dataset& owner, ThemeKind kind, const QStringList& fields, const QString& name,
          bool compute);

    QString Name() const { return name_; }
    int Type() const { return static_cast<int>(kind_); }
    ThemeKind Kind() const { return kind_; }
    QStringList Fields() const { return fields_; }
    engine::Dataset& Dataset() const { return *owner_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool ComputeTheme() const { return compute_; }
    engine::Legend& Legend() { return legend_; }
    const engine::Legend& Legend() const { return legend_; }

    // ---- settings (a change recomputes the classes at the next use) ----
    int RangeCount() const { return rangeCount_; }
    void SetRangeCount(int n); // 1..64, throws otherwise
    int RangeMethod() const { return rangeMethod_; }
    void SetRangeMethod(int m); // 0 equal count, 1 equal ranges; throws otherwise
    qint32 StartColor() const { return startColor_; }
    void SetStartColor(qint32 c);
    qint32 EndColor() const { return endColor_; }
    void SetEndColor(qint32 c);
    // Graduated symbols: the largest symbol in points (the symbol's area follows the value).
    int MaxSymbolSize() const { return maxSymbolSize_; }
    void SetMaxSymbolSize(int pt); // 1..240
    qint32 SymbolColor() const { return symbolColor_; }
    void SetSymbolColor(qint32 c) { symbolColor_ = c; }
    // Bar and pie charts: the chart height (bars) or diameter (pie) in pixels for the largest value.
    int ChartSize() const { return chartSize_; }
    void SetChartSize(int px); // 4..400
    // Colour of the n-th field (1-based) in charts.
    qint32 FieldColor(int n) const;
    void SetFieldColor(int n, qint32 c);
    // Dot density: value of one dot (0 or less: a hundredth of the largest value), dot size in pixels.
    double ValuePerDot() const { return valuePerDot_; }
    void SetValuePerDot(double v) { valuePerDot_ = v; }
    double EffectiveValuePerDot();
    int DotSize() const { return dotSize_; }
    void SetDotSize(int px); // 1..20
    qint32 DotColor() const { return dotColor_; }
    void SetDotColor(qint32 c) { dotColor_ = c; }

    // ---- computed data ----
    // Reads the rows again when the table or a setting changed; throws MapEngineError when the
    // dataset's layer is gone.
    void Update();
    // Marks the computed data stale (the next Update reads the rows).
    void Invalidate() { dirty_ = true; }
    // Makes the classes anew at the next Update, also for a theme whose classes are kept
    // (`compute` off): after the user changed its settings.
    void Reclassify()
    {
        binsMade_ = false;
        dirty_ = true;
    }
    const QList<Bin>& Bins();
    // Largest absolute value of the theme's fields over the rows (charts, symbols, dots).
    double MaxValue();
    // The row's values (one per field; false when the row has none); after Update.
    bool RowNumbers(int key, QList<double>& out) const;
    // The class of a row (index into Bins) or -1; after Update.
    int BinOf(int key) const { return binOfRow_.value(key, -1); }

private:
    void compute();
    void makeRanges(QList<double> values);
    void makeValues(const QHash<int, QString>& texts);
    void assignBins(const QHash<int, QString>& texts);

    engine::Dataset* owner_;
    ThemeKind kind_;
    QStringList fields_;
    QString name_;
    bool compute_ = true;
    bool visible_ = true;
    engine::Legend legend_;

    int rangeCount_ = 5, rangeMethod_ = 0;
    qint32 startColor_ = 255 + 255 * 256 + 192 * 65536; // light yellow
    qint32 endColor_ = 192;                             // dark red
    int maxSymbolSize_ = 24;
    qint32 symbolColor_ = 255;
    int chartSize_ = 40;
    QList<qint32> fieldColors_;
    double valuePerDot_ = 0;
    int dotSize_ = 2;
    qint32 dotColor_ = 0;

    // computed
    bool dirty_ = true;
    bool binsMade_ = false;
    const OpenTable* table_ = nullptr;
    quint64 revision_ = 0;
    QList<Bin> bins_;
    double maxValue_ = 0;
    QHash<int, QList<double>> numbers_;
    QHash<int, int> binOfRow_;
};

} // namespace engine
