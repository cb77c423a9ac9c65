#pragma once

#include "exchange/resultexport.h"

#include <optional>

namespace velquon {

class Sheet;
class UserDialogs;

enum class ResultFormat { Xlsx, Csv, Json };

// The format a file name's extension asks for (".xlsx", ".csv", ".json", in any case).
std::optional<ResultFormat> resultFormatFor(const QString &fileName);

// The results as an Excel workbook (libxlsxwriter): a sheet per table, the header row bold
// and frozen, columns as wide as their texts, numbers as numbers and every text as a text
// cell, so nothing in it runs as a formula.
QByteArray xlsxWorkbook(const ResultExport &results);

// Writes the results of the source's archers in the file name's format through the one
// atomic writer (the workbook and CSV in sheet order, JSON as the results server ranks
// them). An unknown extension raises "書き出せるのは .xlsx、.csv、.json のファイルです".
void writeResultFile(const QString &fileName, const SnapshotSource &source);

inline const QString kResultFileFilter
        = QStringLiteral("Excel (*.xlsx);;CSV (*.csv);;JSON (*.json)|*.xlsx;*.csv;*.json");

// 「結果の書き出し…」: asks for a file in the save dialog and writes the sheet's results (its
// archers, TeamTopCount, distance labels, tie-break rule and shoot-offs, as the window's
// results server shows them with names) there in the format the name ends in; a name
// without an extension gets ".xlsx". The file written, or nothing when the operator
// cancelled.
std::optional<QString> exportResults(const Sheet &sheet, UserDialogs &dialogs);

} // namespace velquon
