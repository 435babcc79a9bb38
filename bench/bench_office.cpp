// A table export into a new spreadsheet: 2,000 rows x 10 columns written cell by cell through
// GetCell and SetText (as the table window's export does), against the same values loaded as a CSV
// file by LibreOffice's own CSV import filter, through the same office connection. The office is
// a headless one of this run, with its own profile. The figures are the best of three runs of each,
// taken in turn.
#include "BenchParcels.h"
#include "platform/office/OOCalc.h"
#include "platform/office/OfficeConnection.h"
#include "platform/office/OfficeError.h"
#include "platform/office/UnoSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <csignal>
#include <cstdio>

using namespace platform::office;

namespace {

constexpr int Rows = 2000;
constexpr int Columns = 10;

QString value(int Row, int Col)
{
    return QStringLiteral("%1/%2 ділянка").arg(Row).arg(Col);
}

void stop(qint64 Pid)
{
    if (Pid <= 0)
        return;
    ::kill(pid_t(Pid), SIGTERM);
    QDeadlineTimer deadline(10000);
    while (::kill(pid_t(Pid), 0) == 0 && !deadline.hasExpired())
        QThread::msleep(50);
    if (::kill(pid_t(Pid), 0) == 0)
        ::kill(pid_t(Pid), SIGKILL);
}

void close(const css::uno::Reference<css::lang::XComponent>& Document)
{
    css::uno::Reference<css::util::XCloseable>(Document, css::uno::UNO_QUERY_THROW)->close(true);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    OfficeSettings settings;
    settings.PipeName = QStringLiteral("veldmark_bench_%1").arg(QCoreApplication::applicationPid());
    settings.ProfileFolder = dir.filePath(QStringLiteral("profile"));
    settings.Headless = true;
    settings.StartTimeoutMs = 120000;
    SetOfficeSettings(settings);
    const qint64 pid = StartOfficeProcess(settings);
    if (pid == 0 || !WaitForOffice(settings, settings.StartTimeoutMs, pid)) {
        std::fprintf(stderr, "LibreOffice did not start\n");
        stop(pid);
        return 1;
    }

    const QString csv = dir.filePath(QStringLiteral("table.csv"));
    {
        QFile f(csv);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        for (int r = 1; r <= Rows; ++r) {
            QStringList cells;
            for (int c = 1; c <= Columns; ++c)
                cells << value(r, c);
            f.write((cells.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
        }
    }

    int result = 0;
    try {
        TOOCalc calc;
        calc.Connect(true);
        if (!calc.IsConnected())
            throw EOfficeError(QStringLiteral("no connection"));
        const auto loader =
            css::frame::Desktop::create(QueryThrow<css::uno::XComponentContext>(calc.DocumentRef().Context));
        // A document that stays open: closing the last one would end the office.
        const auto keeper = loader->loadComponentFromURL(
            "private:factory/swriter", "_blank", 0,
            PropertyValues({MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(true))}));
        // Warm-up: the office loads Calc and the CSV filter once before either is timed.
        calc.OpenDocument({});
        calc.GetSheets().GetSheet(0).GetCell(1, 1).SetText(value(1, 1));
        calc.CloseDocument();
        const auto csvArgs = PropertyValues(
            {MakePropertyValue(QStringLiteral("Hidden"), css::uno::Any(true)),
             MakePropertyValue(QStringLiteral("FilterName"),
                               css::uno::Any(OUString("Text - txt - csv (StarCalc)"))),
             MakePropertyValue(QStringLiteral("FilterOptions"), css::uno::Any(OUString("44,34,76,1")))});
        close(loader->loadComponentFromURL(ToOUString(FileNameToURL(csv)), "_blank", 0, csvArgs));

        // Each run makes its own new document on the clock and closes it after.
        const auto [ours, peer] = bench::bestInTurn(
            [&] {
                const auto t = bench::Clock::now();
                calc.OpenDocument({});
                TOOCalcSheet& sheet = calc.GetSheets().GetSheet(0);
                for (int r = 1; r <= Rows; ++r)
                    for (int c = 1; c <= Columns; ++c)
                        sheet.GetCell(r, c).SetText(value(r, c));
                const double ms = bench::msSince(t);
                calc.CloseDocument();
                return ms;
            },
            [&] {
                const auto t = bench::Clock::now();
                const auto imported =
                    loader->loadComponentFromURL(ToOUString(FileNameToURL(csv)), "_blank", 0, csvArgs);
                const double ms = bench::msSince(t);
                close(imported);
                return ms;
            });
        bench::line("office_cells", ours, peer);
    } catch (...) {
        std::fprintf(stderr, "office bench failed: %s\n", qPrintable(CurrentExceptionText()));
        result = 1;
    }
    stop(pid);
    return result;
}
