#pragma once

#include "exchange/entrylist.h"
#include "exchange/importpreview.h"

#include <QDialog>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;

namespace velquon {

class EntryPreviewModel;
class Sheet;
class UserDialogs;

// 「参加者の読み込み…」: an entry list from a file or from cells pasted from a spreadsheet,
// its encoding (detected, or as the operator picks it), its columns mapped to the archer's
// fields and every row's verdict shown before anything is written. The table is left alone
// until the operator accepts the preview.
class ImportEntriesDialog : public QDialog
{
    Q_OBJECT

public:
    ImportEntriesDialog(Sheet &sheet, UserDialogs &dialogs, QWidget *parent);

    // Empties the dialog, shows it modally and, once accepted, writes the taken rows into
    // the table (a replacement asks to save first). True when the table was changed.
    bool run();
    const ImportPreview &preview() const { return m_preview; }

private:
    void chooseFile();
    void paste();
    void reread();
    void useList(EntryList list);
    void mappingChanged();
    void updatePreview();
    void showRows(const ImportPreview *preview, bool refusedOnly);
    void clear();

    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    QString m_fileName; // empty for pasted cells
    std::optional<EntryList> m_list;
    ImportPreview m_preview;
    EntryPreviewModel *m_model = nullptr;
    QLabel *sourceText = nullptr;
    QComboBox *encodingBox = nullptr;
    QCheckBox *headerRowBox = nullptr;
    std::array<QComboBox *, EntryFieldCount> columnBoxes{};
    QRadioButton *appendButton = nullptr;
    QRadioButton *replaceButton = nullptr;
    QLabel *summaryText = nullptr;
    QCheckBox *refusedOnlyBox = nullptr;
    QTableView *previewTable = nullptr;
    QPushButton *importButton = nullptr;
    bool m_filling = false; // the boxes are being set from a new list
};

// 「結果の書き出し…」 and 「参加者の読み込み…」 of the File menu.
class ExchangeItems : public QObject
{
    Q_OBJECT

public:
    ExchangeItems(Sheet &sheet, UserDialogs &dialogs, QWidget *window);

    void importEntries();
    void exportResults();

private:
    Sheet &m_sheet;
    UserDialogs &m_dialogs;
    ImportEntriesDialog *m_importDialog = nullptr;
};

} // namespace velquon
