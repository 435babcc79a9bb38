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
// - A Word template or document given as DocumentTemplate (".dot", ".dotx", ".doc", ".docx") is
//   loaded as a template: a new untitled document made from it.
// - The optional settings (DocumentTemplate, CloseFirstName, CloseAfterJob) are cleared after every
//   job that reached the office, also when its callback failed.
// - The workbook job runs on the worker thread and keeps its failure texts to itself (in Details):
//   the program-wide LastMessage is written by the main thread only.
// - Closing CloseFirstName never leaves the job without an office: when that was the office's
//   last document (and the office ended), the job connects again.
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

// The job settings: one set for the program, read by the next job.
extern QString JobFile;                   // file to open; empty for a new document
extern TDocumentJobProc DocumentCallback; // may be empty
extern TWorkbookJobProc WorkbookCallback; // may be empty
extern QString DocumentTemplate;          // a new document is made from it; cleared after document jobs
extern QString CloseFirstName;            // an open document closed unsaved before the new one is made
extern bool CloseAfterJob;                // close the document unsaved after the callback
extern int WordWindowState;               // normal 0, maximized 1; no window here to apply it to
extern int ExcelWindowState;              // normal -4143, maximized -4137; likewise
extern bool OOPrimary;                    // the user prefers the office suite; set at start

// Runs a document job on the main thread inside the modal FormWait; returns when the job has
// ended and its outcome box was closed. FileName: the document to open, empty for a new one;
// DoneText: the information shown when the job ends without warning or error.
void StartDocumentJob(const QString& FileName, TDocumentJobProc Callback, const QString& DoneText);
// The same for a workbook job, run on the worker thread.
void StartWorkbookJob(const QString& FileName, TWorkbookJobProc Callback, const QString& DoneText);

// The jobs FormWait runs (kinds 1, 2 and 3).
void RunDocumentJob(TMessages& Msgs);
void RunWorkbookJob(TMessages& Msgs);
void RunOpenFileJob(TMessages& Msgs);

// Reads the office settings of the settings file (section INTERFACE: "OfficeProgram", the office
// program, default "soffice" from PATH; "OfficeHeadless", "-1" to run it without windows) into the
// connection settings; values that do not parse leave the defaults.
void LoadOfficeSettings(const QString& IniFile);
