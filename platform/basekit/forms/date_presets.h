#pragma once
// The period button "时段选择": a menu of the period presets (filter_logic.h)
// that fills a date pair with the chosen range. The filter dialogs and the
// source-line pickers put one beside their dates.
#include <QPointer>
#include <QToolButton>

namespace tovix::widgets {
class DateEdit;
}

namespace tovix::basekit {

class DatePresetButton : public QToolButton {
    Q_OBJECT
public:
    explicit DatePresetButton(QWidget *parent = nullptr);

    // The pair the presets fill.
    void setDateEdits(tovix::widgets::DateEdit *from, tovix::widgets::DateEdit *to);
    // Fills the pair with preset index of the menu, counted from today's
    // date; an unknown index changes nothing.
    void apply(int index);

    // Room for the caption and, right of it, the menu's arrow.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A preset has filled the pair.
    void applied();

protected:
    // The caption is drawn left of the arrow, not under it.
    void paintEvent(QPaintEvent *e) override;

private:
    int arrowRoom() const;
    QPointer<tovix::widgets::DateEdit> from_, to_;
};

} // namespace tovix::basekit
