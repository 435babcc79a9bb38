// The run-wide options of "Экспорт IN4" (never saved; each dialog starts from the last use): the
// output folder, the mode, whether the files are opened after writing and what names them. The
// descriptor table lives in CadastreParams.In4ExportFieldHeaders ("DS*Код коатуу*<source>" per
// entry). The date of the files' header comes from a clock that tests replace.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

// What names an exported file: the cadastral number, the owner (NM) or the plot's address (AD).
enum class TIn4FileNameSource : int { CadNumber = 0, Owner = 1, Address = 2 };

struct TIn4ExportOptions {
    QString Folder; // without trailing separators
    int Mode = 1;   // 0 full (from the catalogue, never offered), 1 short (coordinates only)
    bool OpenFiles = false;
    TIn4FileNameSource FileNameAs = TIn4FileNameSource::CadNumber;
};

TIn4ExportOptions& In4ExportOptions();
// Back to the start values; the program's start runs it.
void ResetIn4ExportOptions();

// One entry of the descriptor table: the IN4 key, its title and the source (a field of the
// exported layer, or a text written as it stands).
struct TIn4Descriptor {
    QString Key;
    QString Title;
    QString Source;
};

// The entries of CadastreParams.In4ExportFieldHeaders, in order, and the table written back.
QList<TIn4Descriptor> In4ExportDescriptors();
void SetIn4ExportDescriptors(const QList<TIn4Descriptor>& Descriptors);

// The date of the files' header: today, or the clock a TIn4ExportClockScope installed.
QDate In4ExportDate();

class TIn4ExportClockScope {
public:
    explicit TIn4ExportClockScope(std::function<QDate()> Clock);
    ~TIn4ExportClockScope();
    TIn4ExportClockScope(const TIn4ExportClockScope&) = delete;
    TIn4ExportClockScope& operator=(const TIn4ExportClockScope&) = delete;

private:
    std::function<QDate()> Previous_;
};
