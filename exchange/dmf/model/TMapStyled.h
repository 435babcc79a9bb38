// The drawing style and kept values that DMF layers and parameters share, with the same defaults
// and the same place in their file records.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class TMapSymbol;

struct TMapStyled {
    TMapSymbol* Symbol = nullptr;
    // A BMP file image as the file holds it (empty: none); written back unchanged.
    QByteArray Picture;
    std::int32_t Value1 = 0;
    std::int32_t Value2 = 1000000;
    std::uint32_t LineColor = 0;
    std::uint32_t FillColor = 0xFFFFFF;
    float LineWidth = 0;
    std::uint8_t LineStyle = 0;
    std::uint8_t FillPattern = 1;
    QString FontName = QStringLiteral("Arial");
    float FontSize = 8;
    std::uint32_t FontColor = 0;
    std::uint8_t FontStyle = 0;

    void AssignStyle(const TMapStyled& Source) { *this = Source; }
};
