/*
 * Passes the spin box's edits straight out as signals and shows back whatever text it is handed;
 * the validator lets only digits and signs through, so partial entries reach the receiver.
 */
#include "numberfieldbox.h"

#include <QLineEdit>

namespace velquon {

NumberFieldBox::NumberFieldBox(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    connect(lineEdit(), &QLineEdit::textEdited, this, &NumberFieldBox::textEdited);
}

void NumberFieldBox::showText(const QString &text)
{
    // Skipping an equal text keeps the cursor and selection where the user left them.
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
}

QValidator::State NumberFieldBox::validate(QString &input, int &) const
{
    for (const QChar c : input) {
        if ((c < u'0' || c > u'9') && c != u'+' && c != u'-')
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void NumberFieldBox::fixup(QString &) const {}

void NumberFieldBox::stepBy(int steps)
{
    emit stepped(steps);
    // Selecting after a step lets the next typed digits replace the stepped value.
    selectAll();
}

QAbstractSpinBox::StepEnabled NumberFieldBox::stepEnabled() const
{
    // The core keeps the value within its bounds; a step past one changes nothing.
    return isReadOnly() ? StepNone : StepUpEnabled | StepDownEnabled;
}

} // namespace velquon
