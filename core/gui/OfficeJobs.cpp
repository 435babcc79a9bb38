#include "core/gui/OfficeJobs.h"

#include "core/base/Files.h"
#include "core/base/IniFiles.h"
#include "core/base/Messages.h"
#include "core/settings/StyleText.h"
#include "platform/Shell.h"
#include "platform/office/OOCalc.h"
#include "platform/office/OOWriter.h"
#include "platform/office/OfficeConnection.h"

#include <QApplication>
#include <QFileInfo>
#include <QThread>

bool OOPrimary = false;

namespace {

const char* const FormatError =
    "Файл имеет неправильный формат или не существует. Возможно не хватает прав на папке программы.";

// A named file must exist before any office is started. Last: where the job keeps its failure text.
bool jobFileMissing(const QString& File, QString& Last, TMessages& Msgs)
{
    if (File.isEmpty() || FileExistsQuiet(File))
        return false;
    Last = QStringLiteral("not FileExists(") + File + QLatin1Char(')');
    Msgs.Error = QStringLiteral("Файл не найден.");
    Msgs.Details = Last;
    return true;
}

// Connects Office; on failure the job's texts name the missing program.
bool connectOffice(TOpenOffice& Office, const char* Info, const char* Failure, const char* Missing,
                   QString& Last, TMessages& Msgs)
{
    Last.clear();
    ShowWaitInfo(QString::fromUtf8(Info));
    Office.Connect(true);
    if (Office.IsConnected())
        return true;
    Last = QString::fromUtf8(Failure);
    Msgs.Error = QString::fromUtf8(Missing);
    Msgs.Details = Last;
    return false;
}

// Word files become new documents made from them.
unsigned char templateFlags(const QString& Template)
{
    static const QStringList wordKinds = {QStringLiteral("dot"), QStringLiteral("dotx"),
                                          QStringLiteral("doc"), QStringLiteral("docx")};
    return wordKinds.contains(QFileInfo(Template).suffix().toLower()) ? ofAsTemplate : 0;
}

// Step 6 of the document job: the file, or a new document (after closing CloseFirst), shown.
void openWriterDocument(TOOWriter& Writer, const TOfficeJob& Job)
{
    if (!Job.File.isEmpty()) {
        Writer.OpenDocument(Job.File);
    } else {
        if (!Job.CloseFirst.isEmpty() && Writer.FindDocument(Job.CloseFirst)) {
            Writer.CloseDocument();
            if (!Writer.IsConnected())
                Writer.Connect(true);
        }
        Writer.OpenDocument(Job.Template, templateFlags(Job.Template));
    }
    Writer.SetVisible(true);
}

void setFailure(const QString& Last, TMessages& Msgs)
{
    Msgs.Error = QString::fromUtf8(FormatError);
    Msgs.Details = Last;
}

} // namespace

void StartDocumentJob(TOfficeJob Job, const QString& DoneText)
{
    TFormWait& wait = CreateFormWait();
    wait.Prepare(wjDocument, true, DoneText);
    wait.JobCallback = [Job = std::move(Job)](TMessages& Msgs) { RunDocumentJob(Job, Msgs); };
    wait.RunInline = true;
    wait.exec();
}

void StartDocumentJob(const QString& FileName, TDocumentJobProc Callback, const QString& DoneText)
{
    TOfficeJob job;
    job.File = FileName;
    job.Document = std::move(Callback);
    StartDocumentJob(std::move(job), DoneText);
}

void StartWorkbookJob(const QString& FileName, TWorkbookJobProc Callback, const QString& DoneText)
{
    TFormWait& wait = CreateFormWait();
    wait.Prepare(wjWorkbook, true, DoneText);
    TOfficeJob job;
    job.File = FileName;
    job.Workbook = std::move(Callback);
    wait.JobCallback = [Job = std::move(job)](TMessages& Msgs) { RunWorkbookJob(Job, Msgs); };
    wait.exec();
}

void RunDocumentJob(const TOfficeJob& Job, TMessages& Msgs)
{
    LastMessage.clear();
    if (jobFileMissing(Job.File, LastMessage, Msgs))
        return;
    // Word is never there: the office suite serves every document.
    TOOWriter writer;
    if (!connectOffice(writer, "Запуск OO Writer...", "Cant connect to TOOWriter.",
                       "Microsoft Word или OpenOffice не установлен.", LastMessage, Msgs))
        return;
    try {
        openWriterDocument(writer, Job);
    } catch (...) {
        LastMessage = platform::office::CurrentExceptionText();
    }
    if (!LastMessage.isEmpty()) {
        setFailure(LastMessage, Msgs);
        return;
    }
    if (Job.Document)
        Job.Document(writer, Msgs);
    if (Job.CloseAfter)
        writer.CloseDocument();
}

void RunWorkbookJob(const TOfficeJob& Job, TMessages& Msgs)
{
    // On the worker thread the failure text stays with the job: LastMessage belongs to the main
    // thread, which keeps running meanwhile.
    QString last;
    if (jobFileMissing(Job.File, last, Msgs))
        return;
    TOOCalc calc;
    if (!connectOffice(calc, "Запуск OO Calc...", "Cant connect to TOOCalc.",
                       "Microsoft Excel или OpenOffice не установлен.", last, Msgs))
        return;
    try {
        calc.OpenDocument(Job.File);
        calc.SetVisible(true);
    } catch (...) {
        last = platform::office::CurrentExceptionText();
    }
    if (!last.isEmpty()) {
        setFailure(last, Msgs);
        return;
    }
    if (Job.Workbook)
        Job.Workbook(&calc, Msgs);
    // The texts the callback set reach the spreadsheet now, so that a failure is reported.
    calc.Flush();
}

void RunOpenFileJob(const TOfficeJob& Job, TMessages& Msgs)
{
    if (Job.Workbook)
        Job.Workbook(nullptr, Msgs);
    // The desktop's program is started, and a failure shown, from the main thread.
    const QString file = Job.File;
    const auto open = [file] {
        LastMessage.clear();
        ShellOpenFile(nullptr, file);
    };
    if (QThread::currentThread() == qApp->thread())
        open();
    else
        QMetaObject::invokeMethod(qApp, open, Qt::BlockingQueuedConnection);
}

void LoadOfficeSettings(const QString& IniFile)
{
    platform::office::OfficeSettings settings = platform::office::CurrentOfficeSettings();
    const QString section = QStringLiteral("INTERFACE");
    const QString program = IniReadString(IniFile, section, QStringLiteral("OfficeProgram"), {}).trimmed();
    if (!program.isEmpty())
        settings.Program = program;
    bool headless = false;
    if (TryTextToBool(IniReadString(IniFile, section, QStringLiteral("OfficeHeadless"), {}), headless))
        settings.Headless = headless;
    platform::office::SetOfficeSettings(settings);
}
