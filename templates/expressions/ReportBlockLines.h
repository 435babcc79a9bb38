// The lines of one column block of the plots' coordinate catalogues: written by every "[ИНФО" token
// of the expression language from its "СТРОК=" option (N + 5, or 1000 when that is 6 or less) and
// read by the catalogues, which take a value below 1 as 1000. It stays in force for the run until the
// next such token.
#pragma once

extern int ReportBlockLines;
