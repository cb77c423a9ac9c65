#pragma once

#include <QAbstractSpinBox>

namespace velquon {

// A spin edit of the entry panel. It keeps no value of its own: every text the user types
// goes to the core's NumberField as it is (empty, a lone sign or out of bounds included)
// and the field's text is shown back, so the core decides what a text is worth and when
// it is pulled into the bounds.
class NumberFieldBox : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit NumberFieldBox(QWidget *parent = nullptr);

    // Shows the core field's text, unless it is already shown.
    void showText(const QString &text);

    // Digits and signs only, in any order and amount: the core reads what it can.
    QValidator::State validate(QString &input, int &pos) const override;
    // Nothing is corrected on leaving: the core pulls a typed value into its bounds.
    void fixup(QString &input) const override;
    void stepBy(int steps) override;

signals:
    // The user changed the text (typed, pasted or deleted).
    void textEdited(const QString &text);
    // An arrow, the Up/Down keys or the wheel: the value goes up by steps.
    void stepped(int steps);

protected:
    StepEnabled stepEnabled() const override;
};

} // namespace velquon
