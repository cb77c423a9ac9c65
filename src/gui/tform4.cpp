/*
 * A modal dialog that collects a team name and a fixed number of bib and name pairs, all of which
 * must be representable in code page 932. Each field keeps its last accepted text in m_accepted,
 * updated on every user edit. An edit that cannot be converted is rolled back to that text with a
 * message. accept() checks every field once more before closing, and runModal() converts the
 * fields to bytes only after the dialog was accepted, returning nothing on cancel.
 */
#include "tform4.h"

#include "platform/userdialogs.h"
#include "text/cp932.h"
#include "windowtexts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace velquon {

namespace {

const QString kCaption = QStringLiteral("団体一括挿入");
const QString kTeamLabel = QStringLiteral("団体名");
const QString kBibHeading = QStringLiteral("ゼッケン");
const QString kNameHeading = QStringLiteral("氏　名");
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("キャンセル");

constexpr QSize kClientSize(186, 393);
constexpr int kPairTop = 48;
constexpr int kPairStep = 24;
constexpr int kFieldHeight = 21;

void addLabel(QWidget *parent, const char *name, const QString &text, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(at);
}

QPushButton *addButton(QWidget *parent, const char *name, const QString &text, QRect geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Enter in a field must not close the dialog half filled.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm4::TForm4(UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                      | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                      | Qt::WindowCloseButtonHint)
    , m_dialogs(&dialogs)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(kCaption);
    setFixedSize(kClientSize);

    addLabel(this, "Label1", kTeamLabel, {8, 8});
    addField(1, {56, 4, 122, kFieldHeight});
    addLabel(this, "Label2", kBibHeading, {8, 30});
    addLabel(this, "Label3", kNameHeading, {64, 30});
    // Created pair by pair, so the tab key goes bib, name, next bib.
    for (int k = 1; k <= TeamEntries::PairCount; ++k) {
        // Rows are kPairStep apart: pair 3 sits at y = 48 + 2 × 24 = 96, with its bib in Edit4 and
        // its name in Edit16.
        const int y = kPairTop + (k - 1) * kPairStep;
        // A field's number is one more than its m_fields index: the team is 1, bibs are 2 up and
        // names 14 up, which runModal reads back as indices 1 + k and 13 + k.
        addField(k + 1, {8, y, 48, kFieldHeight});
        addField(k + 13, {64, y, 114, kFieldHeight});
    }
    Button1 = addButton(this, "Button1", kOk, {8, 352, 81, 25});
    Button2 = addButton(this, "Button2", kCancel, {97, 352, 81, 25});
    connect(Button1, &QPushButton::clicked, this, &TForm4::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

QLineEdit *TForm4::addField(int number, QRect geometry)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(number));
    edit->setGeometry(geometry);
    m_fields[number - 1] = edit;
    // textEdited fires only on user edits, so the setText in refuseText does not come back into
    // this handler.
    connect(edit, &QLineEdit::textEdited, this, [this, number](const QString &text) {
        QByteArray bytes;
        if (toCp932(text, &bytes))
            m_accepted[number - 1] = text;
        else
            refuseText(number - 1);
    });
    return edit;
}

void TForm4::refuseText(int index)
{
    // Puts back the last text this field accepted, so a refused edit undoes only itself and keeps
    // earlier typing.
    m_fields[index]->setText(m_accepted[index]);
    m_fields[index]->setFocus();
    showMessage(*m_dialogs, texts::kTitle, texts::kNotCp932);
}

void TForm4::clear()
{
    for (QLineEdit *edit : m_fields)
        edit->clear();
    // Without this, a later refused edit would restore text left over from the previous use of the
    // dialog.
    m_accepted.fill(QString());
}

std::optional<TeamEntries> TForm4::runModal()
{
    m_fields[0]->setFocus();
    if (QDialog::exec() != QDialog::Accepted)
        return std::nullopt;
    TeamEntries entries;
    // accept() let only texts code page 932 holds through.
    toCp932(m_fields[0]->text(), &entries.teamName);
    for (int k = 0; k < TeamEntries::PairCount; ++k) {
        toCp932(m_fields[1 + k]->text(), &entries.bibs[k]);
        toCp932(m_fields[13 + k]->text(), &entries.names[k]);
    }
    return entries;
}

void TForm4::accept()
{
    // Text can also arrive without an edit signal (input methods, the program itself).
    for (int i = 0; i < FieldCount; ++i) {
        QByteArray bytes;
        if (!toCp932(m_fields[i]->text(), &bytes)) {
            // Stops at the first failing field, leaving the dialog open with focus on that field.
            refuseText(i);
            return;
        }
    }
    QDialog::accept();
}

} // namespace velquon
