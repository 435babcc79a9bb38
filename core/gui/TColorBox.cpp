/*
 * Fills a combo box with named colour swatches and keeps each colour number as the item's data,
 * which is what gets read, searched and signalled. ColorChanged hangs on the activated signal, so
 * only a choice by the user emits it; SetColor stays silent.
 */
#include "core/gui/TColorBox.h"

#include "engine/Style.h"

#include <QPixmap>

namespace {

struct NamedColour {
    int R, G, B;
    const char* Name;
};

const NamedColour StandardColours[] = {
    {0, 0, 0, "Черный"},        {128, 0, 0, "Бордовый"},    {0, 128, 0, "Зеленый"},
    {128, 128, 0, "Оливковый"}, {0, 0, 128, "Темно-синий"}, {128, 0, 128, "Фиолетовый"},
    {0, 128, 128, "Морской"},   {128, 128, 128, "Серый"},   {192, 192, 192, "Серебристый"},
    {255, 0, 0, "Красный"},     {0, 255, 0, "Лайм"},        {255, 255, 0, "Желтый"},
    {0, 0, 255, "Синий"},       {255, 0, 255, "Фуксия"},    {0, 255, 255, "Голубой"},
    {255, 255, 255, "Белый"},
};

} // namespace

TColorBox::TColorBox(QWidget* Parent) : QComboBox(Parent)
{
    setEditable(false);
    setIconSize(QSize(24, 12));
    for (const NamedColour& c : StandardColours)
        addColourItem(engine::ColorFromRgb(c.R, c.G, c.B), QString::fromUtf8(c.Name));
    setCurrentIndex(0);
    connect(this, &QComboBox::activated, this,
            [this](int Index) { emit ColorChanged(itemData(Index).toInt()); });
}

int TColorBox::addColourItem(qint32 Colour, const QString& Name)
{
    QPixmap swatch(iconSize());
    swatch.fill(engine::ColorToQColor(Colour));
    addItem(QIcon(swatch), Name, Colour);
    return count() - 1;
}

qint32 TColorBox::Color() const
{
    return currentIndex() >= 0 ? currentData().toInt() : 0;
}

void TColorBox::SetColor(qint32 Colour)
{
    if (Colour & 0xFF000000)
        Colour = 0; // a system colour has no fixed value here
    int at = findData(Colour);
    // At most one extra item exists, after the sixteen fixed ones, so its index is 16 each time.
    // An unlisted colour replaces it rather than lengthening the list, while 255 (pure red) is
    // found at index 9 and leaves it alone.
    if (at < 0 || at == customItem_) {
        if (customItem_ >= 0)
            removeItem(customItem_);
        customItem_ = addColourItem(Colour, QStringLiteral("Другой"));
        at = customItem_;
    }
    setCurrentIndex(at);
}
