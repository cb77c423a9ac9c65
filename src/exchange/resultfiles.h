#pragma once

#include "exchange/resultexport.h"

#include <optional>

namespace velquon {

enum class ResultFormat { Xlsx, Csv, Json };

// The format a file name's extension asks for (".xlsx", ".csv", ".json", in any case).
std::optional<ResultFormat> resultFormatFor(const QString &fileName);

// The results as an Excel workbook (libxlsxwriter): a sheet per table, the header row bold
// and frozen, columns as wide as their texts, numbers as numbers and every text as a text
// cell, so nothing in it runs as a formula.
QByteArray xlsxWorkbook(const ResultExport &results);

// Writes the results in the file name's format through the one atomic writer. An unknown
// extension raises "書き出せるのは .xlsx、.csv、.json のファイルです".
void writeResultFile(const QString &fileName, const ResultExport &results);

} // namespace velquon
