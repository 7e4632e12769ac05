/*
 * Integer spin box that clamps values passed to setValue into its own bounds, unless both bounds
 * are zero.
 */
#include "platform/widgets/edits/spin_edit.h"

#include <algorithm>
#include <climits>

namespace tovix::widgets {

SpinEdit::SpinEdit(QWidget *parent) : QSpinBox(parent)
{
    // Opens the full int range, so that with no bounds set the base box cuts no value.
    QSpinBox::setRange(INT_MIN, INT_MAX);
    QSpinBox::setValue(0);
}

void SpinEdit::setRange(int minValue, int maxValue)
{
    min_ = minValue;
    max_ = maxValue;
    if (min_ == 0 && max_ == 0)
        QSpinBox::setRange(INT_MIN, INT_MAX);
    else
        QSpinBox::setRange(min_, std::max(min_, max_));
}

int SpinEdit::checkValue(int v) const
{
    if (min_ == 0 && max_ == 0)
        return v;
    // std::clamp needs lo <= hi, so inverted bounds such as 5 and 3 turn every value into 5.
    return std::clamp(v, min_, std::max(min_, max_));
}

} // namespace tovix::widgets
