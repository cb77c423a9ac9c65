#pragma once

#include "publish/gridprinter.h"

#include <QObject>
#include <QString>

#include <optional>

class QAction;
class QTableView;
class QWidget;

namespace velquon {

class Printer;
class Sheet;
class UserDialogs;

// The 印刷, 印刷プレビュー and PDFファイルに出力 items: the score table laid out by the grid
// printer with its defaults (no handlers attached), on the desktop's default printer, in a
// preview dialog, or into a PDF file the operator names. Pages are measured at the table's
// own resolution and font. The preview and the PDF output may start every sheet with the bib
// and name columns (a choice kept in the settings file); 印刷 always prints as it is.
class PrintItems : public QObject
{
    Q_OBJECT

public:
    PrintItems(Sheet &sheet, UserDialogs &dialogs, QTableView *scoreTable, QWidget *window);

    // Tests replace the desktop's default printer with a double; null gives it back.
    void setPrinter(Printer *printer);

    // The checkable item "ゼッケンと氏名を各ページに印刷", shown in the File menu and in the
    // preview's tool bar; its state is read from and written to the settings file.
    void useRepeatNamesItem(QAction *item, const QString &settingsFileName);

    void printTable();
    void previewPrint();
    // The file written, or nothing when the save dialog was cancelled.
    std::optional<QString> printToPdfFile();

private:
    QSize tableDpi() const;
    int repeatedCols() const;

    UserDialogs &m_dialogs;
    QTableView *scoreTable;
    QWidget *m_window;
    GridPrinter m_gridPrinter;
    Printer *m_printer = nullptr;
    QAction *m_repeatNames = nullptr;
};

} // namespace velquon
