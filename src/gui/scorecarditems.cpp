/*
 * Adds score-card printing, a missing-ends list and jumps to a scanned bib to the main window.
 * ScoreCardDialog prints, previews or exports to PDF the cards of every archer, or only of archers
 * with missing ends, at a chosen number of cards per page. MissingEndsDialog lists the archers
 * with missing ends, moves entry to one on click, and can open the card dialog in missing-only
 * mode. ScoreCardItems owns both dialogs and enables their actions. While the scanner action is
 * checked it filters each key press in the window: printable keys are held back and fed to
 * ScanBurst, and a Return that completes a scanned code jumps to that bib. Held keys are sent on
 * when the gap timer fires or a key that is not part of a scan arrives.
 */
#include "scorecarditems.h"

#include "commandrunner.h"
#include "endgridwidget.h"
#include "mainwindow.h"

#include "desktopprinter.h"
#include "paintercanvas.h"
#include "pdfoutput.h"
#include "publish/missingends.h"
#include "publish/pdfexport.h"
#include "sheet/layout.h"
#include "sheet/scannedbib.h"
#include "sheet/sheet.h"
#include "text/cp932.h"
#include "windowfont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace velquon {

namespace {

// ActionRole buttons do not close the dialog, so it stays open for another print, preview or
// export. The object name identifies the button.
QPushButton *addButton(QDialogButtonBox *box, const char *name, const QString &caption)
{
    QPushButton *button = box->addButton(caption, QDialogButtonBox::ActionRole);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

ScoreCardDialog::ScoreCardDialog(Sheet &sheet, UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_sheet(sheet)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("scoreCardDialog"));
    setWindowTitle(QStringLiteral("記録用紙の印刷"));
    perPageBox = new QComboBox(this);
    perPageBox->setObjectName(QStringLiteral("cardsPerPageBox"));
    // Each entry keeps its count as item data, and layout() reads that data back. The caption is
    // only what the operator sees.
    for (const int count : ScoreCardLayout::PerPageChoices)
        perPageBox->addItem(QStringLiteral("%1枚").arg(count), count);
    missingOnlyBox = new QCheckBox(QStringLiteral("未入力のエンドがある選手のみ"), this);
    missingOnlyBox->setObjectName(QStringLiteral("missingOnlyBox"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("1ページに"), perPageBox);
    form->addRow(missingOnlyBox);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(addButton(buttons, "printCardsButton", QStringLiteral("印刷")),
            &QPushButton::clicked,
            this,
            [this] { runCommand(m_dialogs, [this] { print(); }); });
    connect(addButton(buttons, "previewCardsButton", QStringLiteral("印刷プレビュー")),
            &QPushButton::clicked,
            this,
            [this] { runCommand(m_dialogs, [this] { preview(); }); });
    connect(addButton(buttons, "cardsToPdfButton", QStringLiteral("PDFファイルに出力")),
            &QPushButton::clicked,
            this,
            [this] { runCommand(m_dialogs, [this] { printToPdfFile(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void ScoreCardDialog::openFor(bool missingOnly)
{
    missingOnlyBox->setChecked(missingOnly);
    // The dialog is created once and reused, so the per-page choice carries over between openings.
    // The checkbox is reset by each caller before the modal exec.
    exec();
}

std::vector<ScoreCard> ScoreCardDialog::chosenCards() const
{
    // With the box checked, the cards come from the missingEnds result, not from the whole table.
    return missingOnlyBox->isChecked() ? cardsOf(missingEnds(m_sheet.scoreTable))
                                       : scoreCardsOf(m_sheet.scoreTable);
}

ScoreCardLayout ScoreCardDialog::layout() const
{
    return ScoreCardLayout(m_sheet.settings.DistanceLabel, perPageBox->currentData().toInt());
}

void ScoreCardDialog::print()
{
    const ScoreCardLayout cards = layout();
    const std::vector<ScoreCard> chosen = chosenCards();
    DesktopPrinter printer(QSize(logicalDpiX(), logicalDpiY()), windowFont());
    printScoreCards(cards, chosen, printer);
}

void ScoreCardDialog::preview()
{
    const ScoreCardLayout cards = layout();
    const std::vector<ScoreCard> chosen = chosenCards();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    const auto printer = info.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                       : std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    printer->setPageLayout(pdfPageLayout());
    QPrintPreviewDialog preview(printer.get(), this);
    preview.setObjectName(QStringLiteral("cardPreview"));
    preview.setWindowTitle(QStringLiteral("印刷プレビュー"));
    // Qt may emit paintRequested several times while the preview is open. The lambda captures
    // cards and chosen by reference, which holds because preview.exec() returns before this
    // function does.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter *target) {
        runCommand(m_dialogs, [&] {
            PainterCanvas canvas(*target, QSize(logicalDpiX(), logicalDpiY()), windowFont());
            cards.print(chosen, canvas);
            canvas.finish();
        });
    });
    preview.exec();
}

void ScoreCardDialog::printToPdfFile()
{
    const ScoreCardLayout cards = layout();
    const std::vector<ScoreCard> chosen = chosenCards();
    // Unlike print and preview, an empty choice is refused here before any PDF is drawn. The
    // Failure leaves through the runCommand call that wraps printToPdfFile.
    if (chosen.empty())
        throw Failure(QStringLiteral("記録用紙を印刷する選手がいません"));
    exportPdf(m_dialogs, [&] {
        return drawPdf([&](PrintCanvas &canvas) { cards.print(chosen, canvas); },
                       kPdfScreenDpi,
                       windowFont(),
                       pdfPageLayout(),
                       kPdfDpi);
    });
}

MissingEndsDialog::MissingEndsDialog(Sheet &sheet,
                                     std::function<void(int row)> select,
                                     QWidget *parent)
    : QDialog(parent)
    , m_sheet(sheet)
    , m_select(std::move(select))
{
    setObjectName(QStringLiteral("missingEndsDialog"));
    setWindowTitle(QStringLiteral("未入力一覧"));
    missingList = new QListWidget(this);
    missingList->setObjectName(QStringLiteral("missingEndsList"));
    // Each item's UserRole data is its archer's table row, stored by refresh.
    connect(missingList, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_select(item->data(Qt::UserRole).toInt());
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(addButton(buttons, "printMissingCardsButton", QStringLiteral("記録用紙の印刷…")),
            &QPushButton::clicked,
            this,
            [this] {
                if (onPrintCards)
                    onPrintCards();
            });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("クリックでその選手へ移ります"), this));
    layout->addWidget(missingList);
    layout->addWidget(buttons);
    resize(480, 360);
}

// The list is rebuilt each time the action opens the dialog. It does not follow edits made while
// it stays open.
void MissingEndsDialog::refresh()
{
    missingList->clear();
    for (const MissingEnds &missing : missingEnds(m_sheet.scoreTable)) {
        auto *item = new QListWidgetItem(
                fromCp932(describeMissingEnds(missing, m_sheet.settings.DistanceLabel)),
                missingList);
        item->setData(Qt::UserRole, missing.archer.row);
    }
}

// held keeps copies of key presses that were held back, each with a QPointer to its receiver, so a
// widget deleted meanwhile is skipped. delivering lets the filter pass through the keys it
// re-sends itself.
struct ScoreCardItems::Scanner
{
    ScanBurst burst;
    QElapsedTimer clock;
    QTimer deliverTimer;
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
    };
    std::vector<HeldKey> held;
    bool delivering = false;
};

ScoreCardItems::ScoreCardItems(MainWindow &window, Sheet &sheet, EndGridWidget *endGrid)
    : QObject(&window)
    , m_window(window)
    , m_sheet(sheet)
    , endGrid(endGrid)
    , m_scanner(std::make_unique<Scanner>())
{
    m_cardDialog = new ScoreCardDialog(sheet, window.dialogs(), &window);
    m_missingDialog = new MissingEndsDialog(
            sheet, [this](int row) { selectForEntry(row); }, &window);
    // The print button in the missing-ends list opens the card dialog with missing-only checked.
    m_missingDialog->onPrintCards = [this] { m_cardDialog->openFor(true); };

    QAction *cards = window.action("actionPrintScoreCards");
    cards->setEnabled(true);
    connect(cards, &QAction::triggered, this, [this] { m_cardDialog->openFor(false); });
    QAction *missing = window.action("actionMissingEnds");
    missing->setEnabled(true);
    connect(missing, &QAction::triggered, this, [this] {
        m_missingDialog->refresh();
        m_missingDialog->show();
        m_missingDialog->raise();
    });
    QAction *scanner = window.action("actionScannerJump");
    // Toggling installs or removes the filter on the whole application. Held keys are flushed
    // either way, so turning scanning off loses none.
    scanner->setCheckable(true);
    scanner->setEnabled(true);
    connect(scanner, &QAction::toggled, this, [this](bool on) {
        if (on)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
        deliverHeldKeys();
    });

    // A code typed or scanned into the bib search field: its jump leaves the end grid on the
    // archer's first empty end too.
    if (auto *field = window.findChild<QLineEdit *>(QStringLiteral("bibSearchField"))) {
        connect(field, &QLineEdit::returnPressed, this, [this, field] {
            QByteArray bib;
            const int row = m_sheet.scoreTable.row();
            // The jump happens only when the current row's bib already equals the trimmed text.
            // Empty text, or text that does not convert to code page 932, does nothing here.
            if (toCp932(field->text().trimmed(), &bib) && !bib.isEmpty()
                && m_sheet.scoreTable.cellView(TableCol::Bib, row) == bib)
                selectForEntry(row);
        });
    }

    m_scanner->clock.start();
    m_scanner->deliverTimer.setSingleShot(true);
    // The timer runs just past ScanBurst::MaxGapMs. A further key arriving within the gap restarts
    // it, so held keys are sent only after the burst has clearly stopped.
    m_scanner->deliverTimer.setInterval(int(ScanBurst::MaxGapMs) + 5);
    connect(&m_scanner->deliverTimer, &QTimer::timeout, this, [this] { deliverHeldKeys(); });
}

ScoreCardItems::~ScoreCardItems()
{
    // Removing the filter here stops the application from calling into a destroyed object.
    qApp->removeEventFilter(this);
}

void ScoreCardItems::selectForEntry(int row)
{
    runCommand(m_window.dialogs(), [&] { selectArcherForEntry(m_sheet, row); });
    // Focus moves to the end grid, so the next keys go into the selected archer's ends.
    endGrid->setFocus();
    endGrid->update();
}

bool ScoreCardItems::eventFilter(QObject *watched, QEvent *event)
{
    // Keys re-sent by deliverHeldKeys pass straight through because delivering is set while they
    // are sent.
    if (event->type() != QEvent::KeyPress || m_scanner->delivering)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Keys aimed at other windows, such as the dialogs, and keys for the bib search field are
    // never held.
    if (!widget || widget->window() != &m_window
        || widget->objectName() == QStringLiteral("bibSearchField"))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const qint64 now = m_scanner->clock.elapsed();
    const QString text = key->text();
    const bool plain
            = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // A plain printable key such as "7" is held. Ctrl+7 is not plain and falls through to the
    // checks below.
    if (plain && text.size() == 1 && text.at(0).isPrint()) {
        // Held back until it is clear whether a scanner or a person typed it.
        m_scanner->burst.character(text.at(0), now);
        // A copy is stored because the original event belongs to Qt and is gone once the filter
        // returns.
        m_scanner->held.push_back({widget,
                                   std::make_unique<QKeyEvent>(key->type(),
                                                               key->key(),
                                                               key->modifiers(),
                                                               text,
                                                               key->isAutoRepeat(),
                                                               key->count())});
        m_scanner->deliverTimer.start();
        // Returning true keeps the original press from reaching the widget for now.
        return true;
    }
    // A non-printable key with nothing held passes through untouched.
    if (m_scanner->held.empty())
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        const QString scanned = m_scanner->burst.enter(now);
        QByteArray bib;
        // A burst that ScanBurst accepts and that converts to code page 932 replaces the held
        // keys. They are dropped, not sent, and the Return itself is swallowed. An empty result
        // falls through to delivery, so the keys reach their widgets.
        if (!scanned.isEmpty() && toCp932(scanned, &bib)) {
            m_scanner->held.clear();
            m_scanner->deliverTimer.stop();
            bool found = false;
            runCommand(m_window.dialogs(),
                       [&] { found = jumpToScannedBib(m_sheet, m_window.dialogs(), bib); });
            if (found) {
                endGrid->setFocus();
                endGrid->update();
            }
            return true;
        }
    }
    // Held keys are sent first, synchronously, so they arrive before the key that ended the burst,
    // which then passes on normally.
    deliverHeldKeys();
    return false;
}

void ScoreCardItems::deliverHeldKeys()
{
    m_scanner->deliverTimer.stop();
    m_scanner->burst.clear();
    // After the move, the vector is cleared to give it a defined empty state before any re-sent
    // key could reach the filter.
    std::vector<Scanner::HeldKey> held = std::move(m_scanner->held);
    m_scanner->held.clear();
    m_scanner->delivering = true;
    for (const Scanner::HeldKey &key : held) {
        // Receivers destroyed since their key was held are skipped.
        if (key.receiver)
            QCoreApplication::sendEvent(key.receiver, key.event.get());
    }
    m_scanner->delivering = false;
}

} // namespace velquon
