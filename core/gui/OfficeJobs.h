// Document and workbook jobs: the one way the program writes a document or a spreadsheet. A job
// opens the given file or makes a new document in LibreOffice, hands it to the caller's callback
// to fill, and leaves it open and visible; it runs inside FormWait, which shows its outcome.
//
// Usage (a report into a new text document):
//   StartDocumentJob({}, [](TOOWriter& W, TMessages& Msgs) { W.GetModelCursor().SetText("..."); },
//                    "Выполнено.");
//
// Decisions:
// - Word and Excel do not exist here: every job takes the LibreOffice path (the callbacks get a
//   TOOWriter or TOOCalc), whatever OOPrimary says.
// - A Word template or document given as a job's Template (".dot", ".dotx", ".doc", ".docx") is
//   loaded as a template: a new untitled document made from it.
// - A job carries all it needs (TOfficeJob): nothing of one job is left for the next.
// - The workbook job runs on the worker thread and keeps its failure texts to itself (in Details):
//   the program-wide LastMessage is written by the main thread only.
// - Closing CloseFirst never leaves the job without an office: when that was the office's last
//   document (and the office ended), the job connects again.
#pragma once

#include "core/gui/TFormWait.h"

#include <QString>
#include <functional>

class TOOCalc;
class TOOWriter;

// Fills the document of a document job; reports through Msgs.
using TDocumentJobProc = std::function<void(TOOWriter& Writer, TMessages& Msgs)>;
// Fills the spreadsheet of a workbook job (on the worker thread); Calc is nullptr only in the
// open-file job.
using TWorkbookJobProc = std::function<void(TOOCalc* Calc, TMessages& Msgs)>;

// One job: the file it opens, or for a new document the template it is made from and the document
// closed before it, whether the document is closed after the callback, and the callback that fills
// it. Workbook jobs read File and Workbook only.
struct TOfficeJob {
    QString File;              // file to open; empty for a new document
    QString Template;          // a new document is made from it; empty for a blank one
    QString CloseFirst;        // an open document closed unsaved before the new one is made
    bool CloseAfter = false;   // close the document unsaved after the callback
    TDocumentJobProc Document; // may be empty
    TWorkbookJobProc Workbook; // may be empty
};

// The user prefers the office suite (a setting of the main window, read at start); no job asks.
extern bool OOPrimary;

// Runs a document job on the main thread inside the modal FormWait; returns when the job has
// ended and its outcome box was closed. DoneText: the information shown when the job ends without
// warning or error.
void StartDocumentJob(TOfficeJob Job, const QString& DoneText);
// The job of the document FileName (empty: a new blank one) filled by Callback.
void StartDocumentJob(const QString& FileName, TDocumentJobProc Callback, const QString& DoneText);
// The same for a workbook job, run on the worker thread.
void StartWorkbookJob(const QString& FileName, TWorkbookJobProc Callback, const QString& DoneText);

// The jobs FormWait runs (kinds 1, 2 and 3).
void RunDocumentJob(const TOfficeJob& Job, TMessages& Msgs);
void RunWorkbookJob(const TOfficeJob& Job, TMessages& Msgs);
void RunOpenFileJob(const TOfficeJob& Job, TMessages& Msgs);

// Reads the office settings of the settings file (section INTERFACE: "OfficeProgram", the office
// program, default "soffice" from PATH; "OfficeHeadless", "-1" to run it without windows) into the
// connection settings; values that do not parse leave the defaults.
void LoadOfficeSettings(const QString& IniFile);
