#pragma once
// Whole-number spin edit: a value outside MinValue..MaxValue is pulled into the range,
// unless both bounds are 0 (no range).
#include <QSpinBox>

namespace tovix::widgets {

class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget *parent = nullptr);

    void setRange(int minValue, int maxValue);
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    // The value the range allows for v.
    int checkValue(int v) const;
    void setValue(int v) { QSpinBox::setValue(checkValue(v)); }

private:
    int min_ = 0;
    int max_ = 0;
};

} // namespace tovix::widgets
