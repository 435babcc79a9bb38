// Reads the frames of a Writer document straight from the office, for tests that have no UNO
// headers: what the office holds, not what the wrappers remember.
#pragma once

#include "platform/office/OpenOffice.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace testsupport {

// The properties Names of the text frame or picture Name of Document as the office gives them:
// whole numbers (and enumerations) as qlonglong, truth values as bool, fractions as double, texts
// as QString, a border line as the sum of its three widths. A property the object lacks is left out.
QVariantMap OfficeFrameProperties(const TOODocumentRef& Document, const QString& Name,
                                  const QStringList& Names);
// The same for the character and paragraph properties over the whole text of the text frame Name.
QVariantMap OfficeFrameTextProperties(const TOODocumentRef& Document, const QString& Name,
                                      const QStringList& Names);

// What every frame the office wrappers add for a report shows whatever its place and size: no
// margins, border lines or border distance, no text flowing around it or around its contour,
// positions from the page's edge with no alignment, anchored at a page, a fixed height (text
// frames).
QVariantMap ReportFrameLayout(bool TextFrame);

} // namespace testsupport
