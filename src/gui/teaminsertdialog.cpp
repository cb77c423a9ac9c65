/*
 * Shows a form with one team-name field and TeamEntries::PairCount bib and name pairs, and returns
 * the typed texts as code page 932 bytes. Each field is checked as it is edited; text code page
 * 932 cannot hold is refused by restoring that field's last accepted text. accept checks every
 * field again, and runModal converts the fields only after accept has let them all through. clear
 * empties both the fields and their remembered texts before the dialog is used again.
 */
#include "teaminsertdialog.h"

#include "dialogparts.h"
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

} // namespace

TeamInsertDialog::TeamInsertDialog(UserDialogs &dialogs, QWidget *parent)
    : QDialog(parent, kFixedDialogFlags)
    , m_dialogs(&dialogs)
{
    setObjectName(QStringLiteral("teamInsertDialog"));
    setWindowTitle(kCaption);
    setFixedSize(kClientSize);

    addLabel(this, "teamLabel", kTeamLabel, {8, 8});
    addField(1, {56, 4, 122, kFieldHeight});
    addLabel(this, "bibHeading", kBibHeading, {8, 30});
    addLabel(this, "nameHeading", kNameHeading, {64, 30});
    // Created pair by pair, so the tab key goes bib, name, next bib.
    for (int k = 1; k <= TeamEntries::PairCount; ++k) {
        // Pair k sits kPairStep pixels below pair k-1, and the first pair sits at kPairTop. For
        // example, pair 3 is at y 96.
        const int y = kPairTop + (k - 1) * kPairStep;
        // Pair k's bib is field k+1 and its name field k+13, so pair 1 gets fields 2 and 14,
        // matching the numbering field() uses.
        addField(k + 1, {8, y, 48, kFieldHeight});
        addField(k + 13, {64, y, 114, kFieldHeight});
    }
    m_okButton = addDialogButton(this, "okButton", kOkCaption, {8, 352, 81, 25});
    m_cancelButton = addDialogButton(this, "cancelButton", kCancelCaption, {97, 352, 81, 25});
    // The team is typed field after field; Enter then inserts it, as OK does.
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &TeamInsertDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TeamInsertDialog::fieldName(int number)
{
    // With twelve pairs, number 5 gives "bibField4" and number 14 gives "nameField1".
    if (number == 1)
        return QStringLiteral("teamNameField");
    if (number <= 1 + TeamEntries::PairCount)
        return QStringLiteral("bibField%1").arg(number - 1);
    return QStringLiteral("nameField%1").arg(number - 1 - TeamEntries::PairCount);
}

QLineEdit *TeamInsertDialog::addField(int number, QRect geometry)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(fieldName(number));
    edit->setGeometry(geometry);
    // Field numbers start at 1, while m_fields and m_accepted start at 0.
    m_fields[number - 1] = edit;
    // textEdited is emitted for user edits and not for setText, so restoring the old text in
    // refuseText does not run this check again.
    connect(edit, &QLineEdit::textEdited, this, [this, number](const QString &text) {
        QByteArray bytes;
        // The converted bytes are thrown away; only whether the conversion succeeded matters here.
        if (toCp932(text, &bytes))
            m_accepted[number - 1] = text;
        else
            refuseText(number - 1);
    });
    return edit;
}

void TeamInsertDialog::refuseText(int index)
{
    // The restored text is the last one that passed the check, which is empty for a field not
    // accepted since clear.
    m_fields[index]->setText(m_accepted[index]);
    m_fields[index]->setFocus();
    showMessage(*m_dialogs, texts::kTitle, texts::kNotCp932);
}

void TeamInsertDialog::clear()
{
    for (QLineEdit *edit : m_fields)
        edit->clear();
    // Emptying m_accepted as well keeps a refused edit after clear from bringing back text from
    // the previous use.
    m_accepted.fill(QString());
}

std::optional<TeamEntries> TeamInsertDialog::runModal()
{
    // Focus starts in field 1, the team name.
    m_fields[0]->setFocus();
    if (QDialog::exec() != QDialog::Accepted)
        return std::nullopt;
    TeamEntries entries;
    // accept() let only texts code page 932 holds through.
    toCp932(m_fields[0]->text(), &entries.teamName);
    for (int k = 0; k < TeamEntries::PairCount; ++k) {
        // Index 1+k is pair k+1's bib field and index 13+k its name field, the same slots addField
        // filled.
        toCp932(m_fields[1 + k]->text(), &entries.bibs[k]);
        toCp932(m_fields[13 + k]->text(), &entries.names[k]);
    }
    return entries;
}

void TeamInsertDialog::accept()
{
    // Text can also arrive without an edit signal (input methods, the program itself).
    for (int i = 0; i < FieldCount; ++i) {
        QByteArray bytes;
        if (!toCp932(m_fields[i]->text(), &bytes)) {
            refuseText(i);
            return;
        }
    }
    QDialog::accept();
}

} // namespace velquon
