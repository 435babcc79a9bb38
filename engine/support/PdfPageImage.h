// The first page of a PDF file as a picture, drawn by GDAL's PDF driver at a given resolution: how
// the program shows a document that the office has laid out and stored as PDF.
#pragma once

#include <QImage>
#include <QString>

namespace engine {

// Page 1 of Path at Dpi dots per inch as an RGB image; a null image with the reason in Error when
// GDAL cannot open or draw it.
QImage PdfPageImage(const QString& Path, int Dpi, QString& Error);

} // namespace engine
