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

QSpinBox* spin(QWidget* parent, const char* name, int lo, int hi, int value)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

QSpinBox* colourBox(QWidget* parent, const char* name, qint32 value)
{
    return spin(parent, name, 0, 0xFFFFFF, value & 0xFFFFFF);
}

} // namespace

bool Theme::ThemeDlg(QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("ThemeDlg"));
    d.setWindowTitle(QStringLiteral("Тематическая карта: ") + name_);
    auto* box = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    box->addLayout(form);
    auto* visible = new QCheckBox(&d);
    visible->setObjectName(QStringLiteral("Visible"));
    visible->setChecked(visible_);
    form->addRow(QStringLiteral("Показывать:"), visible);
    QSpinBox *count = nullptr, *start = nullptr, *end = nullptr, *symSize = nullptr, *symColour = nullptr,
             *chart = nullptr, *dotSize = nullptr, *dotColour = nullptr;
    QComboBox* method = nullptr;
    QDoubleSpinBox* perDot = nullptr;
    switch (kind_) {
    case ThemeKind::Ranges:
        count = spin(&d, "RangeCount", 1, 64, rangeCount_);
        method = new QComboBox(&d);
        method->setObjectName(QStringLiteral("RangeMethod"));
        method->addItems({QStringLiteral("Равное число объектов"), QStringLiteral("Равные интервалы")});
        method->setCurrentIndex(rangeMethod_);
        form->addRow(QStringLiteral("Число диапазонов:"), count);
        form->addRow(QStringLiteral("Разбиение:"), method);
        [[fallthrough]];
    case ThemeKind::IndividualValues:
        if (kind_ == ThemeKind::Ranges) {
            start = colourBox(&d, "StartColor", startColor_);
            end = colourBox(&d, "EndColor", endColor_);
            form->addRow(QStringLiteral("Начальный цвет:"), start);
            form->addRow(QStringLiteral("Конечный цвет:"), end);
        }
        break;
    case ThemeKind::GraduatedSymbols:
        symSize = spin(&d, "MaxSymbolSize", 1, 240, maxSymbolSize_);
        symColour = colourBox(&d, "SymbolColor", symbolColor_);
        form->addRow(QStringLiteral("Наибольший символ, пт:"), symSize);
        form->addRow(QStringLiteral("Цвет символа:"), symColour);
        break;
    case ThemeKind::BarChart:
    case ThemeKind::PieChart:
        chart = spin(&d, "ChartSize", 4, 400, chartSize_);
        form->addRow(QStringLiteral("Размер диаграммы, пикс.:"), chart);
        break;
    case ThemeKind::DotDensity:
        perDot = new QDoubleSpinBox(&d);
        perDot->setObjectName(QStringLiteral("ValuePerDot"));
        perDot->setRange(0, std::numeric_limits<double>::max());
        perDot->setDecimals(6);
        perDot->setValue(std::max(0.0, valuePerDot_));
        dotSize = spin(&d, "DotSize", 1, 20, dotSize_);
        dotColour = colourBox(&d, "DotColor", dotColor_);
        form->addRow(QStringLiteral("Значение точки (0 - само):"), perDot);
        form->addRow(QStringLiteral("Размер точки, пикс.:"), dotSize);
        form->addRow(QStringLiteral("Цвет точки:"), dotColour);
        break;
    }
    AddOkCancel(d, box);
    if (RunDialog(d) != QDialog::Accepted)
        return false;
    visible_ = visible->isChecked();
    if (count)
        SetRangeCount(count->value());
    if (method)
        SetRangeMethod(method->currentIndex());
    if (start)
        SetStartColor(start->value());
    if (end)
        SetEndColor(end->value());
    if (symSize)
        SetMaxSymbolSize(symSize->value());
    if (symColour)
        SetSymbolColor(symColour->value());
    if (chart)
        SetChartSize(chart->value());
    if (perDot)
        SetValuePerDot(perDot->value());
    if (dotSize)
        SetDotSize(dotSize->value());
    if (dotColour)
        SetDotColor(dotColour->value());
    if (kind_ == ThemeKind::Ranges || kind_ == ThemeKind::IndividualValues)
        binsMade_ = false; // the classes follow the new settings, also for a theme made once
    dirty_ = true;
    return true;
}

bool Legend::LegendDlg(QWidget* parent)
{
    QDialog d(parent);
    d.setObjectName(QStringLiteral("LegendDlg"));
    d.setWindowTitle(QStringLiteral("Легенда"));
    auto* box = new QVBoxLayout(&d);
    auto* form = new QFormLayout;
    box->addLayout(form);
    auto* title = new QLineEdit(title_, &d);
    title->setObjectName(QStringLiteral("Title"));
    auto* visible = new QCheckBox(&d);
    visible->setObjectName(QStringLiteral("Visible"));
    visible->setChecked(visible_);
    auto* autoPlace = new QCheckBox(&d);
    autoPlace->setObjectName(QStringLiteral("AutoPlace"));
    autoPlace->setChecked(autoPlace_);
    QSpinBox* left = spin(&d, "Left", -100000, 100000, int(left_));
    QSpinBox* top = spin(&d, "Top", -100000, 100000, int(top_));
    form->addRow(QStringLiteral("Заголовок:"), title);
    form->addRow(QStringLiteral("Показывать:"), visible);
    form->addRow(QStringLiteral("Размещать сама:"), autoPlace);
    form->addRow(QStringLiteral("Слева, пикс.:"), left);
    form->addRow(QStringLiteral("Сверху, пикс.:"), top);
    AddOkCancel(d, box);
    if (RunDialog(d) != QDialog::Accepted)
        return false;
    title_ = title->text();
    visible_ = visible->isChecked();
    if (autoPlace->isChecked()) {
        autoPlace_ = true;
    } else {
        SetLeft(left->value());
        SetTop(top->value());
    }
    return true;
}

} // namespace engine
