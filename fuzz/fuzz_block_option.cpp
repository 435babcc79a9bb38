// The options of the text object's built-in blocks over any text, and the ten layouts over any lines:
// the first line of the input is the object's text after the block's token ("ВЫСОТА = 9, С=3"), the
// rest the item's lines. An option is a positive whole number or its default; drawing never crashes.
#include "TemplateFuzzSetup.h"
#include "templates/objects/TextBlocks.h"

#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TemplateFuzzSetup();
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype cut = input.indexOf(QLatin1Char('\n'));
    const QString options = cut < 0 ? input : input.left(cut);
    const QString lines = cut < 0 ? QString() : input.mid(cut + 1);
    QImage image(120, 120, QImage::Format_RGB32);
    for (const TTextBlock& block : TextBlocks()) {
        const QString text = TextBlockPrefix(block) + options;
        for (const char* name : {"ВЫСОТА", "С", "ПО"}) {
            const int v = ReadBlockOption(text, TextBlockPrefix(block), QString::fromUtf8(name), 7);
            if (v <= 0)
                std::abort();
        }
        if (FindTextBlock(text) == nullptr)
            std::abort();
        image.fill(Qt::white);
        QPainter p(&image);
        TBlockArea area{p, QRect(0, 0, 100, 100), 200, text};
        DrawTextBlock(block, area, lines);
    }
    return 0;
}
