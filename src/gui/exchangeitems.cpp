/*
 * Builds the dialog that imports an entry list into the table, plus the File menu items that open
 * it or export results. A list comes from a chosen file or from the clipboard and goes through
 * useList, which guesses a column mapping and fills the boxes while m_filling keeps their change
 * signals from acting. updatePreview then reads the boxes back into a ColumnMapping, has
 * previewImport judge every row and gives the result to EntryPreviewModel, which keeps only a
 * pointer and row indices into m_preview. run empties the dialog, shows it modally and, once
 * accepted, passes the last preview to applyImport.
 */
#include "exchangeitems.h"

#include "commandrunner.h"

#include "entrylistfile.h"
#include "exchange/columnmapping.h"
#include "platform/userdialogs.h"
#include "resultfiles.h"
#include "results/rankings.h"
#include "sheet/sheet.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace velquon {

namespace {

// Indexed by EntryField, so the order must follow the fields: the constructor names columnBoxes[f]
// from entry f.
const char *const kColumnBoxNames[EntryFieldCount] = {"bibColumnBox",
                                                      "nameColumnBox",
                                                      "affiliationColumnBox",
                                                      "remark1ColumnBox",
                                                      "remark2ColumnBox",
                                                      "remark3ColumnBox"};
// Offered after the automatic item, and each carries its own name as item data, which reread hands
// to readEntryListFile.
const char *const kEncodings[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "Shift_JIS"};

} // namespace

// The preview's rows, all or only the refused ones: the list's row number, the verdict (the
// reason a row is refused), the mapped fields. Refused rows are shown in red.
class EntryPreviewModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // m_shown maps each shown row to an index into preview->rows, so with rows 0 to 4 where 1 and
    // 3 are refused, refusedOnly gives {1, 3}. A null preview leaves no rows. Only the pointer is
    // kept, so the preview must stay in place while shown; updatePreview detaches the model before
    // it replaces m_preview.
    void show(const ImportPreview *preview, bool refusedOnly)
    {
        beginResetModel();
        m_preview = preview;
        m_shown.clear();
        for (size_t i = 0; preview && i < preview->rows.size(); ++i) {
            if (!refusedOnly || !preview->rows[i].taken())
                m_shown.push_back(i);
        }
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_shown.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        // Two leading columns, the list's row number and the verdict, then one per entry field;
        // with six fields that is 8 columns.
        return parent.isValid() ? 0 : 2 + EntryFieldCount;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Goes through m_shown, so index.row() is a position in the shown rows, not in the whole
        // preview.
        const EntryRow &row = m_preview->rows[m_shown[size_t(index.row())]];
        // The red applies to every column of a refused row, checked before the display role is
        // filtered out.
        if (role == Qt::ForegroundRole && !row.taken())
            return QBrush(Qt::red);
        if (role != Qt::DisplayRole)
            return {};
        if (index.column() == 0)
            return row.listRow;
        if (index.column() == 1)
            return row.taken() ? QStringLiteral("読み込む") : row.refusal;
        return row.texts[size_t(index.column() - 2)];
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        if (section == 0)
            return QStringLiteral("行");
        if (section == 1)
            return QStringLiteral("判定");
        // Columns from 2 on are the entry fields in EntryField order, matching row.texts.
        return entryFieldCaption(EntryField(section - 2));
    }

private:
    const ImportPreview *m_preview = nullptr;
    std::vector<size_t> m_shown;
};

ImportEntriesDialog::ImportEntriesDialog(Sheet &sheet, UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
    , m_model(new EntryPreviewModel(this))
{
    setObjectName(QStringLiteral("importEntriesDialog"));
    setWindowTitle(QStringLiteral("参加者の読み込み"));

    auto *fileButton = new QPushButton(QStringLiteral("ファイルを選ぶ…"), this);
    fileButton->setObjectName(QStringLiteral("chooseListFileButton"));
    connect(fileButton, &QPushButton::clicked, this, &ImportEntriesDialog::chooseFile);
    auto *pasteButton = new QPushButton(QStringLiteral("クリップボードから貼り付け"), this);
    pasteButton->setObjectName(QStringLiteral("pasteListButton"));
    connect(pasteButton, &QPushButton::clicked, this, &ImportEntriesDialog::paste);
    sourceText = new QLabel(this);
    sourceText->setObjectName(QStringLiteral("listSourceText"));
    auto *sourceRow = new QHBoxLayout;
    sourceRow->addWidget(fileButton);
    sourceRow->addWidget(pasteButton);
    sourceRow->addWidget(sourceText, 1);

    encodingBox = new QComboBox(this);
    encodingBox->setObjectName(QStringLiteral("encodingBox"));
    encodingBox->addItem(QStringLiteral("自動"), QString());
    for (const char *name : kEncodings)
        encodingBox->addItem(QString::fromLatin1(name), QString::fromLatin1(name));
    // A new encoding reads the file again; reread ignores this when the boxes are being filled or
    // the list was pasted.
    connect(encodingBox, &QComboBox::currentIndexChanged, this, &ImportEntriesDialog::reread);
    headerRowBox = new QCheckBox(QStringLiteral("1行目は見出し"), this);
    headerRowBox->setObjectName(QStringLiteral("headerRowBox"));
    connect(headerRowBox, &QCheckBox::toggled, this, &ImportEntriesDialog::mappingChanged);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("文字コード"), encodingBox);
    form->addRow(headerRowBox);
    for (int f = 0; f < EntryFieldCount; ++f) {
        columnBoxes[f] = new QComboBox(this);
        columnBoxes[f]->setObjectName(QString::fromLatin1(kColumnBoxNames[f]));
        connect(columnBoxes[f],
                &QComboBox::currentIndexChanged,
                this,
                &ImportEntriesDialog::mappingChanged);
        form->addRow(entryFieldCaption(EntryField(f)), columnBoxes[f]);
    }
    appendButton = new QRadioButton(QStringLiteral("表の後ろに加える"), this);
    appendButton->setObjectName(QStringLiteral("appendEntriesButton"));
    appendButton->setChecked(true);
    replaceButton = new QRadioButton(QStringLiteral("表を置き換える"), this);
    replaceButton->setObjectName(QStringLiteral("replaceEntriesButton"));
    // Radio buttons sharing a parent are exclusive, and a switch toggles both, so this one
    // connection covers a change either way.
    connect(appendButton, &QRadioButton::toggled, this, &ImportEntriesDialog::updatePreview);
    auto *modeRow = new QHBoxLayout;
    modeRow->addWidget(appendButton);
    modeRow->addWidget(replaceButton);
    modeRow->addStretch();
    form->addRow(modeRow);

    summaryText = new QLabel(this);
    summaryText->setObjectName(QStringLiteral("importSummaryText"));
    refusedOnlyBox = new QCheckBox(QStringLiteral("読み込めない行だけ表示"), this);
    refusedOnlyBox->setObjectName(QStringLiteral("refusedOnlyBox"));
    // Only the filter changes here, so the existing preview is shown again rather than recomputed;
    // with no list the table stays empty.
    connect(refusedOnlyBox, &QCheckBox::toggled, this, [this](bool on) {
        showRows(m_list ? &m_preview : nullptr, on);
    });
    auto *summaryRow = new QHBoxLayout;
    summaryRow->addWidget(summaryText, 1);
    summaryRow->addWidget(refusedOnlyBox);
    previewTable = new QTableView(this);
    previewTable->setObjectName(QStringLiteral("importPreviewTable"));
    previewTable->setModel(m_model);
    previewTable->verticalHeader()->hide();
    previewTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    previewTable->setWordWrap(false);
    previewTable->setSelectionMode(QAbstractItemView::NoSelection);
    previewTable->horizontalHeader()->setDefaultSectionSize(110);
    previewTable->horizontalHeader()->setStretchLastSection(true);

    auto *buttons = new QDialogButtonBox(this);
    importButton = buttons->addButton(QStringLiteral("読み込む"), QDialogButtonBox::AcceptRole);
    importButton->setObjectName(QStringLiteral("importEntriesButton"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)
            ->setObjectName(QStringLiteral("cancelImportButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(sourceRow);
    layout->addLayout(form);
    layout->addLayout(summaryRow);
    layout->addWidget(previewTable, 1);
    layout->addWidget(buttons);
    resize(760, 560);
    // Starts the dialog in its empty state: no list, empty table and summary, import button
    // disabled.
    clear();
}

bool ImportEntriesDialog::run()
{
    // Each showing starts empty, so a list or mapping from an earlier showing is never imported
    // again.
    clear();
    if (exec() != QDialog::Accepted)
        return false;
    // The preview applied is the one last computed, which is what the table showed when the
    // operator accepted.
    return applyImport(m_sheet, m_dialogs, m_preview);
}

void ImportEntriesDialog::clear()
{
    m_fileName.clear();
    m_list.reset();
    // Resetting the encoding and clearing the column boxes emit change signals; m_filling makes
    // reread and mappingChanged ignore them.
    m_filling = true;
    encodingBox->setCurrentIndex(0);
    for (QComboBox *box : columnBoxes)
        box->clear();
    m_filling = false;
    sourceText->setText(QStringLiteral("ファイルを選ぶか、表計算ソフトのセルを貼り付けてください"));
    // Runs with no list, so it empties the table and summary and disables the import button.
    updatePreview();
}

void ImportEntriesDialog::chooseFile()
{
    DialogRequest request;
    request.kind = DialogRequest::Kind::OpenFile;
    request.caption = QStringLiteral("参加者の読み込み");
    request.filter = QStringLiteral("CSV/TSV (*.csv *.tsv *.txt)|*.csv;*.tsv;*.txt");
    const std::optional<QString> path = m_dialogs.chooseFile(request);
    // A cancelled choice leaves the current list and preview as they were.
    if (!path)
        return;
    m_fileName = *path;
    // m_fileName is already the new file, so without m_filling the encoding signal could read it
    // as well; the file is then read exactly once, by the call below.
    m_filling = true;
    encodingBox->setCurrentIndex(0);
    m_filling = false;
    reread();
}

void ImportEntriesDialog::paste()
{
    // With no file name, reread ignores encoding changes and useList labels the source as pasted
    // cells.
    m_fileName.clear();
    m_filling = true;
    encodingBox->setCurrentIndex(0);
    m_filling = false;
    runCommand(m_dialogs,
               [this] { useList(EntryList::fromText(QApplication::clipboard()->text())); });
}

void ImportEntriesDialog::reread()
{
    // Pasted cells have no file to read again, and a change made while filling the boxes must not
    // trigger a read.
    if (m_filling || m_fileName.isEmpty())
        return;
    runCommand(m_dialogs, [this] {
        try {
            useList(readEntryListFile(m_fileName, encodingBox->currentData().toString()));
        } catch (const Failure &) {
            // A refused list leaves nothing behind to be taken.
            const QString fileName = m_fileName;
            // Dropping the old list and preview leaves nothing stale to import; the file name is
            // kept so that choosing another encoding retries the same file, and the Failure is
            // rethrown to runCommand.
            clear();
            m_fileName = fileName;
            throw;
        }
    });
}

void ImportEntriesDialog::useList(EntryList list)
{
    // The mapping is guessed before the list is moved into m_list.
    const ColumnMapping mapping = guessColumnMapping(list);
    m_list = std::move(list);
    const QString rows = QStringLiteral("%1行").arg(m_list->rowCount());
    sourceText->setText(
            m_fileName.isEmpty()
                    ? QStringLiteral("貼り付けたセル（%1）").arg(rows)
                    : QStringLiteral("%1（文字コード %2、%3）")
                              .arg(QFileInfo(m_fileName).fileName(), m_list->encoding(), rows));
    // The encoding can only be chosen for a file; pasted text has none to pick.
    encodingBox->setEnabled(!m_fileName.isEmpty());
    m_filling = true;
    headerRowBox->setChecked(mapping.headerRow);
    const QStringList choices = columnChoices(*m_list, mapping.headerRow);
    for (int f = 0; f < EntryFieldCount; ++f) {
        columnBoxes[f]->clear();
        // "なし" carries -1 and each column choice carries its index, so columns[f] + 1 is the box
        // index: -1 selects "なし" at 0, column 2 selects index 3.
        columnBoxes[f]->addItem(QStringLiteral("なし"), -1);
        for (int col = 0; col < choices.size(); ++col)
            columnBoxes[f]->addItem(choices[col], col);
        columnBoxes[f]->setCurrentIndex(mapping.columns[f] + 1);
    }
    m_filling = false;
    // One preview after all boxes are set, instead of one per box while m_filling was held.
    updatePreview();
}

void ImportEntriesDialog::showRows(const ImportPreview *preview, bool refusedOnly)
{
    m_model->show(preview, refusedOnly);
    // A reset model gives its columns the default width again.
    previewTable->setColumnWidth(0, 50);
    previewTable->setColumnWidth(1, 330);
}

void ImportEntriesDialog::mappingChanged()
{
    if (!m_filling)
        updatePreview();
}

void ImportEntriesDialog::updatePreview()
{
    if (m_filling)
        return;
    // The model is detached before m_preview is overwritten, since it holds a pointer into it.
    showRows(nullptr, false);
    m_preview = ImportPreview{};
    if (m_list) {
        ColumnMapping mapping;
        mapping.headerRow = headerRowBox->isChecked();
        for (int f = 0; f < EntryFieldCount; ++f)
            mapping.columns[f] = columnBoxes[f]->currentData().toInt();
        m_preview = previewImport(*m_list,
                                  mapping,
                                  m_sheet.scoreTable,
                                  sheetArcherCount(m_sheet),
                                  appendButton->isChecked() ? ImportMode::Append
                                                            : ImportMode::Replace);
        showRows(&m_preview, refusedOnlyBox->isChecked());
    }
    summaryText->setText(m_list ? importSummary(m_preview) : QString());
    // Import is possible only when at least one row would be taken.
    importButton->setEnabled(m_preview.takenCount > 0);
}

ExchangeItems::ExchangeItems(Sheet &sheet, UserDialogs &dialogs, QWidget *window)
    : QObject(window)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
    , m_importDialog(new ImportEntriesDialog(sheet, dialogs, window))
{}

void ExchangeItems::importEntries()
{
    m_importDialog->run();
}

void ExchangeItems::exportResults()
{
    velquon::exportResults(m_sheet, m_dialogs);
}

} // namespace velquon
