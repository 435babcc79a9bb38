/*
 * Builds the two settings dialogs in code, runs them and copies their controls back into the theme
 * or legend. Both functions take the same path: fill the controls from the object's current
 * values, hand the dialog to RunDialog, and return false before any setter is called unless the
 * result is Accepted. For a theme, its kind decides which rows exist, and a control pointer that
 * stayed null marks a setting this kind does not have. Once the theme's setters have run, the
 * theme is told to renew what it computed from the old settings.
 */
#include "engine/view/ThemeDialogs.h"

#include "engine/Legend.h"
#include "engine/MapEngineError.h"
#include "engine/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace engine {

namespace {

// The range must be set before the value, because QSpinBox clamps a value to the range it has at
// that moment (0 to 99 by default). A setting outside lo..hi opens as the nearest bound, and OK
// then stores that bound: a range count of 100 opens as 64.
QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// The mask keeps the low 24 bits, so a number with higher bits set still fits the range: -1 opens
// as 16777215 instead of being clamped to 0. OK writes the masked number back.
QSpinBox* colourBox(QWidget* parent, const char* name, qint32 value)
{
    return spin(parent, name, 0, 0xFFFFFF, value & 0xFFFFFF);
}

} // namespace

bool ThemeDlg(Theme& theme, QWidget* parent)
{
    // The dialog lives on the stack and owns its controls, so their values have to be read before
    // the function returns.
    QDialog d(parent);
    d.setObjectName(QStringLiteral("ThemeDlg"));
    d.setWindowTitle(QStringLiteral("Тематическая карта: ") + theme.Name());
    auto* box = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    box->addLayout(form);
    auto* visible = new QCheckBox(&d);
    visible->setObjectName(QStringLiteral("Visible"));
    visible->setChecked(theme.Visible());
    form->addRow(QStringLiteral("Показывать:"), visible);
    // These stay null unless the switch below creates them; the code after the dialog relies on
    // that to call only the setters that fit the kind.
    QSpinBox *count = nullptr, *start = nullptr, *end = nullptr, *symSize = nullptr, *symColour = nullptr,
             *chart = nullptr, *dotSize = nullptr, *dotColour = nullptr;
    QComboBox* method = nullptr;
    QDoubleSpinBox* perDot = nullptr;
    switch (theme.Kind()) {
    case ThemeKind::Ranges:
        count = spin(&d, "RangeCount", 1, 64, theme.RangeCount());
        method = new QComboBox(&d);
        method->setObjectName(QStringLiteral("RangeMethod"));
        method->addItems({QStringLiteral("Равное число объектов"), QStringLiteral("Равные интервалы")});
        // The list position is the method's number, both here and when it is written back, so the
        // two items must keep their order.
        method->setCurrentIndex(theme.RangeMethod());
        form->addRow(QStringLiteral("Число диапазонов:"), count);
        form->addRow(QStringLiteral("Разбиение:"), method);
        [[fallthrough]];
    case ThemeKind::IndividualValues:
        // Ranges falls into this case for its colour rows; a theme of individual values fails the
        // test and keeps the visibility row alone.
        if (theme.Kind() == ThemeKind::Ranges) {
            start = colourBox(&d, "StartColor", theme.StartColor());
            end = colourBox(&d, "EndColor", theme.EndColor());
            form->addRow(QStringLiteral("Начальный цвет:"), start);
            form->addRow(QStringLiteral("Конечный цвет:"), end);
        }
        break;
    case ThemeKind::GraduatedSymbols:
        symSize = spin(&d, "MaxSymbolSize", 1, 240, theme.MaxSymbolSize());
        symColour = colourBox(&d, "SymbolColor", theme.SymbolColor());
        form->addRow(QStringLiteral("Наибольший символ, пт:"), symSize);
        form->addRow(QStringLiteral("Цвет символа:"), symColour);
        break;
    case ThemeKind::BarChart:
    case ThemeKind::PieChart:
        chart = spin(&d, "ChartSize", 4, 400, theme.ChartSize());
        form->addRow(QStringLiteral("Размер диаграммы, пикс.:"), chart);
        break;
    case ThemeKind::DotDensity:
        perDot = new QDoubleSpinBox(&d);
        perDot->setObjectName(QStringLiteral("ValuePerDot"));
        perDot->setRange(0, std::numeric_limits<double>::max());
        // The decimals must be set before the value, which is rounded to them: with the default of
        // two, 0.0005 would turn into 0, the entry for an automatic dot value. A negative setting
        // also opens as 0.
        perDot->setDecimals(6);
        perDot->setValue(std::max(0.0, theme.ValuePerDot()));
        dotSize = spin(&d, "DotSize", 1, 20, theme.DotSize());
        dotColour = colourBox(&d, "DotColor", theme.DotColor());
        form->addRow(QStringLiteral("Значение точки (0 - само):"), perDot);
        form->addRow(QStringLiteral("Размер точки, пикс.:"), dotSize);
        form->addRow(QStringLiteral("Цвет точки:"), dotColour);
        break;
    }
    AddOkCancel(d, box);
    if (RunDialog(d) != QDialog::Accepted)
        return false;
    theme.SetVisible(visible->isChecked());
    if (count)
        theme.SetRangeCount(count->value());
    if (method)
        theme.SetRangeMethod(method->currentIndex());
    if (start)
        theme.SetStartColor(start->value());
    if (end)
        theme.SetEndColor(end->value());
    if (symSize)
        theme.SetMaxSymbolSize(symSize->value());
    if (symColour)
        theme.SetSymbolColor(symColour->value());
    if (chart)
        theme.SetChartSize(chart->value());
    if (perDot)
        theme.SetValuePerDot(perDot->value());
    if (dotSize)
        theme.SetDotSize(dotSize->value());
    if (dotColour)
        theme.SetDotColor(dotColour->value());
    // This has to follow the setters, so that the new classes are made from the accepted values.
    // It runs on every OK, even when nothing was changed.
    if (theme.Kind() == ThemeKind::Ranges || theme.Kind() == ThemeKind::IndividualValues)
        theme.Reclassify(); // the classes follow the new settings, also for a theme made once
    else
        theme.Invalidate();
    return true;
}

bool LegendDlg(Legend& legend, QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("LegendDlg"));
    d.setWindowTitle(QStringLiteral("Легенда"));
    auto* box = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    box->addLayout(form);
    auto* title = new QLineEdit(legend.Title(), &d);
    title->setObjectName(QStringLiteral("Title"));
    auto* visible = new QCheckBox(&d);
    visible->setObjectName(QStringLiteral("Visible"));
    visible->setChecked(legend.Visible());
    auto* autoPlace = new QCheckBox(&d);
    autoPlace->setObjectName(QStringLiteral("AutoPlace"));
    autoPlace->setChecked(legend.AutoPlace());
    // The casts drop fractions, so a legend at 12.7 opens as 12, and OK with automatic placing off
    // stores 12.
    QSpinBox* left = spin(&d, "Left", -100000, 100000, int(legend.Left()));
    QSpinBox* top = spin(&d, "Top", -100000, 100000, int(legend.Top()));
    form->addRow(QStringLiteral("Заголовок:"), title);
    form->addRow(QStringLiteral("Показывать:"), visible);
    form->addRow(QStringLiteral("Размещать сама:"), autoPlace);
    form->addRow(QStringLiteral("Слева, пикс.:"), left);
    form->addRow(QStringLiteral("Сверху, пикс.:"), top);
    AddOkCancel(d, box);
    if (RunDialog(d) != QDialog::Accepted)
        return false;
    legend.SetTitle(title->text());
    legend.SetVisible(visible->isChecked());
    // The two position boxes count only when automatic placing is unticked; otherwise whatever
    // they hold is ignored.
    if (autoPlace->isChecked()) {
        legend.SetAutoPlace(true);
    } else {
        legend.SetLeft(left->value());
        legend.SetTop(top->value());
    }
    return true;
}

} // namespace engine
