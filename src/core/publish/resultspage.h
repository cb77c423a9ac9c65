#pragma once

#include "sheet/layout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace velquon {

class Sheet;
struct ProgramSettings;
class Shell;
class StringGrid;

// The results page: a static HTML snapshot of the score table in its current row order,
// in code page 932 with CR LF line ends and no character set declared.
inline constexpr int ResultsPageLayoutCount = 8;

// The layout list's texts in list order; the index is the layout. Layouts 0 to 3 show the
// distance subtotals, 4 to 7 every end; 2, 3, 6 and 7 distances A and B only; the odd ones
// head the affiliation "学校名" and remark 2 "学年" in place of "所属" and "年齢".
const QStringList &resultsPageLayoutNames();

// The text with &, <, > and " replaced by their entities; every other byte unchanged.
// Code page 932 never uses those four bytes inside a two-byte character, so escaping byte
// by byte keeps Japanese text intact.
QByteArray escapeHtml(QByteArrayView text);

// The page of the layout for score table rows 1 to rowCount - 1 (every row, empty or
// not): head, heading rows, body rows and closing lines, each line ended by CR LF. The
// title, the labels and every cell text are escaped; an empty cell gets a filler. A layout
// outside 0 to 7 gives the closing lines only.
QByteArray buildResultsPage(const StringGrid &table,
                            int layout,
                            QByteArrayView title,
                            const DistanceLabels &labels);

// The distance labels the page heads its columns with: the end grid's row headers.
DistanceLabels pageDistanceLabels(const StringGrid &endGrid);

// "kekka.html" in the program's folder: the output path at start.
QString defaultResultsPagePath(const QString &programFolder);

// The output path after the folder picker moves to `folder`: the folder, "/" and the
// file-name part of `path` (after its last "/"), then every "//" replaced by "/", so the
// root folder gives a single separator.
QString outputPathInFolder(const QString &folder, const QString &path);

// What the dialog holds when a button is pressed.
struct ResultsPageChoice
{
    QByteArray title;
    int layout = 0;
    QString path;   // as typed; a relative path is taken from `folder`
    QString folder; // the folder the picker shows
};

// The page's title: the title typed, followed by the tie-break rule in brackets,
// "（合計→X→10）", where the settings ask for the rule to be named; otherwise the title as typed.
QByteArray resultsPageTitle(const QByteArray &title, const ProgramSettings &settings);

// "HTMLファイルの作成": builds the page from the sheet's score table and end-grid labels and
// replaces the file at the chosen path atomically. Raises Failure ("ファイル %s を作成できま
// せん", "ストリームへの書き込みエラー") with the old file left as it was. Returns the path
// written.
QString writeResultsPage(const Sheet &sheet, const ResultsPageChoice &choice);

// "ブラウザで表示": writeResultsPage, then, once the file is complete on disk, the shell
// opens it. A failed write raises before the shell is asked.
void showResultsPage(const Sheet &sheet, const ResultsPageChoice &choice, Shell &shell);

} // namespace velquon
