// Pictures of files made by the office over the program's UNO connection: a picture the office's
// graphic filter reads (a Windows metafile among them) stored in a format Qt draws, and a document
// (RTF, ODT, DOC) stored as PDF, whose first page the caller turns into a picture.
//
// Decisions:
// - A document is loaded hidden, read-only and with macros switched off, and closed again whatever
//   happened; it never shows in the user's office.
// - A target is written beside its name and renamed into place: a failure leaves no half file.
// - Failures come back as false with the office's text in Error, never as an exception.
#pragma once

#include <QString>

namespace platform::office {

// Reads Source with the office's graphic filter and stores it as Target in MimeType ("image/png",
// "image/x-wmf", ...).
bool ConvertGraphicFile(const QString& Source, const QString& Target, const QString& MimeType,
                        QString& Error);
// Loads the document Source and stores it as the PDF file Target.
bool ExportDocumentAsPdf(const QString& Source, const QString& Target, QString& Error);

} // namespace platform::office
