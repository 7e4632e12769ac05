/*
 * A tool button whose menu lists the date presets. Choosing one computes a from/to pair for today
 * and writes it into the two date edits set by setDateEdits, then emits applied. Painting and size
 * hints reserve room for the menu arrow, so the caption never runs under it.
 */
#include "platform/basekit/forms/date_presets.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/core/clock.h"
#include "platform/widgets/edits/date_edit.h"

#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tovix::basekit {

DatePresetButton::DatePresetButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName("btn_dateset");
    setText(QStringLiteral("时段选择"));
    setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(this);
    const QStringList names = datePresetNames();
    for (int i = 0; i < names.size(); ++i)
        menu->addAction(names[i], this, [this, i] { apply(i); });
    setMenu(menu);
}

int DatePresetButton::arrowRoom() const
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // Width of the style's menu-button indicator; the size hints add it to the width.
    return style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &opt, this);
}

QSize DatePresetButton::sizeHint() const { return QToolButton::sizeHint() + QSize(arrowRoom(), 0); }

QSize DatePresetButton::minimumSizeHint() const { return QToolButton::minimumSizeHint() + QSize(arrowRoom(), 0); }

void DatePresetButton::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    // The button with its arrow in the bottom right corner, then the caption
    // in the room left of the arrow.
    QStyleOptionToolButton button = opt;
    // Text and icon are cleared so the frame and arrow are drawn without a caption, which is drawn
    // separately into the narrowed rectangle.
    button.text.clear();
    button.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, button);
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
    opt.rect = rect().adjusted(frame, frame, -frame - arrowRoom(), -frame);
    // Mirrors the caption area for right-to-left layouts, so the arrow's room stays on the arrow's
    // side.
    opt.rect = QStyle::visualRect(opt.direction, rect(), opt.rect);
    p.drawControl(QStyle::CE_ToolButtonLabel, opt);
}

void DatePresetButton::setDateEdits(tovix::widgets::DateEdit *from, tovix::widgets::DateEdit *to)
{
    from_ = from;
    to_ = to;
}

void DatePresetButton::apply(int index)
{
    const auto [from, to] = datePreset(index, tovix::today());
    // An invalid preset date, or a button with no edits bound, changes nothing and emits no
    // signal.
    if (!from.isValid() || !from_ || !to_)
        return;
    from_->setValue(from);
    to_->setValue(to);
    emit applied();
}

} // namespace tovix::basekit
