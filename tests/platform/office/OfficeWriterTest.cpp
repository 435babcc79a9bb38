#include "common/OfficeTestServer.h"
#include "common/TestSupport.h"
#include "platform/office/OOWriter.h"
#include "platform/office/OfficeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::OfficeTestScope;
using testsupport::ScratchDir;

namespace {

QByteArray head(const QString& Path, int Bytes)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(Bytes);
}

const QByteArray OleSignature = QByteArray::fromHex("D0CF11E0A1B11AE1");

} // namespace

TEST(OfficeWriter, SaveAsChoosesFilterAndExtension)
{
    OfficeTestScope office;
    ScratchDir dir;
    TOOWriter w;
    w.Connect(true);
    ASSERT_TRUE(w.IsConnected());
    w.OpenDocument({});
    w.GetModelCursor().SetText("Отчёт");
    const struct {
        QString Name;
        QString Format;
        QString Stored;
        bool Word;
    } cases[] = {
        {"report.doc", "Writer", "report.doc.odt", false},
        {"report", "Word97", "report.doc", true},
        {"plain", "", "plain.odt", false},
        {"upper.DOC", "", "upper.DOC", true},
        {"kept.odt", "Word97", "kept.odt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString());
        w.SaveAs(dir.file(c.Name), c.Format);
        const QString stored = dir.file(c.Stored);
        ASSERT_TRUE(QFileInfo(stored).isFile());
        if (c.Word)
            EXPECT_EQ(head(stored, 8), OleSignature);
        else
            EXPECT_EQ(head(stored, 4), QByteArray("PK\x03\x04", 4)) << "an ODF package is a zip file";
    }
    w.CloseDocument();
}
