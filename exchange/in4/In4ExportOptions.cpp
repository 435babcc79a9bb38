/*
 * Holds the export options and the clock as function-local statics, and converts the descriptor
 * table between its "*"-separated strings and structs on each call, keeping no copy of its own.
 */
#include "exchange/in4/In4ExportOptions.h"

#include "cadastre/CadastreSettings.h"
#include "core/settings/MapGlobal.h"

#include <QStringList>

namespace {

std::function<QDate()>& exportClock()
{
    static std::function<QDate()> c;
    return c;
}

} // namespace

TIn4ExportOptions& In4ExportOptions()
{
    static TIn4ExportOptions options;
    return options;
}

void ResetIn4ExportOptions()
{
    In4ExportOptions() = TIn4ExportOptions();
}

QList<TIn4Descriptor> In4ExportDescriptors()
{
    QList<TIn4Descriptor> list;
    for (const QString& entry : CadastreParams.In4ExportFieldHeaders) {
        const QChar star = QLatin1Char('*');
        // The source takes everything after the second star: "NM*Owner*a*b" gives "a*b". Missing
        // parts become empty strings.
        list << TIn4Descriptor{entry.section(star, 0, 0), entry.section(star, 1, 1), entry.section(star, 2)};
    }
    return list;
}

void SetIn4ExportDescriptors(const QList<TIn4Descriptor>& Descriptors)
{
    QStringList entries;
    for (const TIn4Descriptor& d : Descriptors)
        entries << d.Key + QLatin1Char('*') + d.Title + QLatin1Char('*') + d.Source;
    CadastreParams.In4ExportFieldHeaders = entries;
}

QDate In4ExportDate()
{
    return exportClock() ? exportClock()() : QDate::currentDate();
}

TIn4ExportClockScope::TIn4ExportClockScope(std::function<QDate()> Clock) : Previous_(std::move(exportClock()))
{
    // The former clock was moved into Previous_ first, so nested scopes restore one another in
    // reverse order.
    exportClock() = std::move(Clock);
}

TIn4ExportClockScope::~TIn4ExportClockScope()
{
    exportClock() = std::move(Previous_);
}
