/*
 * A text field that only signals a real change, raising the window's callback before the sheet's.
 * A bounded number field built on it clamps every value it sets itself, but leaves typed text out
 * of bounds until the focus leaves.
 */
#include "panelfields.h"

#include "text/numbers.h"

#include <algorithm>

namespace velquon {

TextField::TextField(Access access)
    : m_access(access)
{}

void TextField::setText(const QByteArray &text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (onTextChanged)
        onTextChanged();
    if (OnChange)
        OnChange();
}

NumberField::NumberField(int minValue, int maxValue, int value)
    : m_min(minValue)
    , m_max(maxValue)
{
    setText(intToStr(clamp(value)));
}

int NumberField::value() const
{
    int value = m_min;
    return tryStrToInt(text(), &value) ? value : m_min;
}

void NumberField::setValue(int value)
{
    setText(intToStr(clamp(value)));
}

void NumberField::leave()
{
    const int typed = value();
    // Only an out-of-bounds value is rewritten, so leaving an in-range field raises no change
    // event.
    if (clamp(typed) != typed)
        setValue(typed);
}

int NumberField::clamp(int value) const
{
    return std::clamp(value, m_min, m_max);
}

} // namespace velquon
