#pragma once

#include "files/rowoperations.h"

#include <QDialog>

#include <array>

class QLineEdit;
class QPushButton;

namespace velquon {

class UserDialogs;

// "団体一括挿入": a team name and up to twelve pairs of bib and name, for "列挿入（団体）".
// Created once and emptied at every use. A character code page 932 cannot hold is refused
// in its field with a message, so nothing typed here turns into "?" in the sheet.
class TeamInsertDialog : public QDialog, public TeamDialog
{
    Q_OBJECT

public:
    // dialogs: where a refused character is reported (the main window's).
    explicit TeamInsertDialog(UserDialogs &dialogs, QWidget *parent = nullptr);
    void setDialogs(UserDialogs &dialogs) { m_dialogs = &dialogs; }

    void clear() override;
    std::optional<TeamEntries> runModal() override;

    // Field 1 is the team name, fields 2 to 13 the bibs and 14 to 25 the names of pairs 1
    // to 12, in that order.
    QLineEdit *field(int number) const { return m_fields.at(number - 1); }
    // The object name of field `number`: "teamNameField", "bibField1" … "nameField12".
    static QString fieldName(int number);

    void accept() override;

private:
    QLineEdit *addField(int number, QRect geometry);
    // Puts back the field's last accepted text and says why.
    void refuseText(int index);

    static constexpr int FieldCount = 1 + 2 * TeamEntries::PairCount;
    UserDialogs *m_dialogs;
    std::array<QLineEdit *, FieldCount> m_fields{};
    // The text each field held before the edit that is being checked.
    std::array<QString, FieldCount> m_accepted;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace velquon
