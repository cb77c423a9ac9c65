#pragma once

#include <QByteArray>

#include <functional>

namespace velquon {

// A single-line text field of the entry panel, behaving like the toolkit's edit field.
// Its text is code page 932 bytes: the window refuses characters that code page 932
// cannot hold before they reach the field.
class TextField
{
public:
    enum Access { Editable, ReadOnly };
    explicit TextField(Access access = Editable);

    const QByteArray &text() const { return m_text; }
    // Typed, pasted or set by the program alike; raises OnChange only when the text
    // really changes.
    void setText(const QByteArray &text);
    // The user cannot type into a read-only field; the program still sets it.
    bool readOnly() const { return m_access == ReadOnly; }

    // The field's change event; the sheet's handler runs here and may change the text again.
    std::function<void()> OnChange;
    // For the window: raised before OnChange, so a text changed again by the handler is
    // shown last.
    std::function<void()> onTextChanged;

private:
    QByteArray m_text;
    Access m_access;
};

// A spin edit: a text field for a whole number with bounds.
class NumberField : public TextField
{
public:
    NumberField(int minValue, int maxValue, int value);

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    // The text as a number, not clamped while it is being typed; the lower bound while
    // the text is not a whole number.
    int value() const;
    // Shows the value pulled into the bounds.
    void setValue(int value);
    // The field lost the keyboard focus: a typed value outside the bounds is pulled in.
    void leave();

private:
    int clamp(int value) const;

    int m_min;
    int m_max;
};

} // namespace velquon
