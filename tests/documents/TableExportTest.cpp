// "Экспорт таблицы в Excel" from a table window into a new spreadsheet of the test run's
// LibreOffice: every value a text cell from A1 on, no header row, the file watch off meanwhile,
// and "Стоп" honoured.
#include "TableWindowTestSupport.h"

#include "common/OfficeTestServer.h"
#include "common/ZipEntry.h"
#include "core/gui/TFormWait.h"
#include "platform/office/OOCalc.h"

#include <QTimer>
#include <QXmlStreamReader>

namespace {

struct SheetCell {
    QString Type; // office:value-type
    QString Text;
};

// The first sheet's rows as stored in content.xml, trailing empty cells and rows left out.
QList<QList<SheetCell>> SheetRows(const QByteArray& Content)
{
    QList<QList<SheetCell>> rows;
    QXmlStreamReader xml(Content);
    bool inTable = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.qualifiedName() == QStringLiteral("table:table")) {
            if (inTable)
                break;
            inTable = true;
        } else if (inTable && xml.isStartElement() &&
                   xml.qualifiedName() == QStringLiteral("table:table-row")) {
            // A row element gives one row whatever repeat count it carries, so neighbouring
            // records should differ, as the numbered names make them.
            rows.append(QList<SheetCell>());
        } else if (inTable && xml.isStartElement() &&
                   xml.qualifiedName() == QStringLiteral("table:table-cell")) {
            // Equal neighbouring cells may be stored once with a repeat count. A cell without the
            // attribute reads as 0 and is raised to 1.
            const int repeat =
                std::max(1, xml.attributes().value(QStringLiteral("table:number-columns-repeated")).toInt());
            SheetCell cell{xml.attributes().value(QStringLiteral("office:value-type")).toString(), {}};
            QString text;
            // The text lies in elements nested inside the cell, so all characters up to the cell's
            // end tag are gathered. The atEnd test keeps a broken document from looping forever.
            while (!(xml.isEndElement() && xml.qualifiedName() == QStringLiteral("table:table-cell")) &&
                   !xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
            }
            cell.Text = text;
            // The blank filler at the end of a row can carry a very large repeat count. The limit
            // of 64 keeps the list small and is far above the four columns used here.
            for (int i = 0; i < std::min(repeat, 64); ++i)
                rows.last().append(cell);
        } else if (xml.isEndElement() && xml.qualifiedName() == QStringLiteral("table:table")) {
            break;
        }
    }
    // Cells are trimmed before rows, because a row of blanks becomes empty only here and can then
    // be dropped by the next loop.
    for (auto& row : rows)
        while (!row.isEmpty() && row.last().Type.isEmpty() && row.last().Text.isEmpty())
            row.removeLast();
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

class OfficeTableExport : public TableWindowTest {
protected:
    void SetUp() override
    {
        TableWindowTest::SetUp();
        // The timers in the tests read FormWait, which has to exist before the export starts.
        CreateFormWait();
    }
    // A table of Count records with four fields: name, code (text), small, day.
    QString FourFieldTable(int Count)
    {
        const QString path = Scratch.file(QStringLiteral("shared/export.tab"));
        engine::Map m;
        engine::Features fs;
        QList<QList<QVariant>> values;
        for (int i = 0; i < Count; ++i) {
            fs.Add(m.FeatureFactory().CreateRegion(testsupport::SquareCorners(20.0 * i, 0, 10),
                                                   engine::Style()));
            // The code "12" is text that looks like a number. The day runs through 1 to 28 and
            // starts again, so the date is valid for any Count: i = 27 gives 28, i = 28 gives 1.
            values << QList<QVariant>{QStringLiteral("Участок %1").arg(i + 1), QStringLiteral("12"), 10 + i,
                                      QDate(2024, 1, 1 + i % 28)};
        }
        engine::Fields fields;
        fields.AddStringField(QStringLiteral("name"), 30);
        fields.AddStringField(QStringLiteral("code"), 10);
        fields.AddSmallIntField(QStringLiteral("small"));
        fields.AddDateField(QStringLiteral("day"));
        testsupport::WriteTable(path, fields, fs, values);
        return path;
    }
    // The spreadsheet the export left open, stored as a file and closed; its rows.
    QList<QList<SheetCell>> TakeExportedSheet()
    {
        TOOCalc calc;
        calc.Connect(true);
        EXPECT_TRUE(calc.FindUntitledDocument()) << "the spreadsheet stays open for the user";
        // The EXPECT above does not stop the method, so without a document it must leave before
        // saving.
        if (!calc.HasDocument())
            return {};
        const QString file = Scratch.file(QStringLiteral("exported.ods"));
        calc.SaveAs(file, QStringLiteral("Calc"));
        // Closed so that a later search for an untitled document does not find this one.
        calc.CloseDocument();
        const auto content = testsupport::ZipEntry(file, QStringLiteral("content.xml"));
        EXPECT_TRUE(content.has_value());
        return content ? SheetRows(*content) : QList<QList<SheetCell>>{};
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it covers the whole
    // test.
    testsupport::OfficeTestScope Office;
};

} // namespace

TEST_F(OfficeTableExport, ThreeRecordsOfFourFieldsBecomeTextCellsFromA1WithoutAHeader)
{
    auto form = OpenMain({FourFieldTable(3)});
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 1);
    form->ShowChildWindow(windows.first());

    // The file watch must not run while the worker reads the layer.
    bool watchRanDuringJob = false, jobSeen = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (FormWait && FormWait->isVisible()) {
            // Without this flag the test could pass although the timer never fired during the job.
            jobSeen = true;
            // The result is accumulated, so a single tick with the watch active is enough to fail
            // the test.
            watchRanDuringJob |= form->TimerMapChanged->isActive();
        }
    });
    probe.start(1);
    Trigger(*form, "ACT_EXPORT_TABLE_AS_EXCEL");
    probe.stop();
    EXPECT_TRUE(jobSeen);
    EXPECT_FALSE(watchRanDuringJob);
    // The watch may start again a little after the action returns, so it is waited for.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return form->TimerMapChanged->isActive(); }))
        << "the watch runs again after the job";
    const auto infos = Messages.OfKind(platform::MessageKind::Information);
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos.first().Text, QStringLiteral("Выполнено."));
    EXPECT_EQ(FormWait->CounterText(), QStringLiteral("3 из 3"));

    const auto rows = TakeExportedSheet();
    ASSERT_EQ(rows.size(), 3) << "no header row, one row per record";
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(r + 1);
        ASSERT_EQ(rows[r].size(), 4);
        // The day is padded to two digits: r = 0 gives 01.01.2024 and r = 2 gives 03.01.2024.
        const QStringList expected = {QStringLiteral("Участок %1").arg(r + 1), QStringLiteral("12"),
                                      QString::number(10 + r),
                                      QStringLiteral("%1.01.2024").arg(r + 1, 2, 10, QChar('0'))};
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(rows[r][c].Type, QStringLiteral("string"))
                << "column " << c + 1 << ": numbers stay text";
            EXPECT_EQ(rows[r][c].Text, expected[c]);
        }
    }
}

TEST_F(OfficeTableExport, StopEndsTheExportBetweenCellsWithTheWarning)
{
    // The table is large enough for the stop to arrive well before the last record.
    auto form = OpenMain({FourFieldTable(3000)});
    const auto windows = NewTableWindows(*form);
    ASSERT_EQ(windows.size(), 1);
    form->ShowChildWindow(windows.first());
    QTimer stopper;
    QObject::connect(&stopper, &QTimer::timeout, [&] {
        // Waiting for position 2 lets some rows be written first; the lower bound on the row count
        // below relies on it.
        if (FormWait && FormWait->isVisible() && FormWait->Position() >= 2) {
            FormWait->BCancelClick();
            stopper.stop();
        }
    });
    stopper.start(1);
    Trigger(*form, "ACT_EXPORT_TABLE_AS_EXCEL");
    stopper.stop();
    const auto warnings = Messages.OfKind(platform::MessageKind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first().Text, QStringLiteral("Прервано пользователем."));
    EXPECT_TRUE(Messages.OfKind(platform::MessageKind::Information).isEmpty());
    const auto rows = TakeExportedSheet();
    // The part already written stays open for the user. Where exactly the export stops depends on
    // timing, so only bounds are checked.
    EXPECT_GE(rows.size(), 2);
    EXPECT_LT(rows.size(), 3000);
}
