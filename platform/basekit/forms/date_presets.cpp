#include "platform/basekit/forms/date_presets.h"

#include "platform/basekit/forms/filter_logic.h"
#include "platform/core/clock.h"
#include "platform/widgets/edits/date_edit.h"

#include <QMenu>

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

void DatePresetButton::setDateEdits(tovix::widgets::DateEdit *from, tovix::widgets::DateEdit *to)
{
    from_ = from;
    to_ = to;
}

void DatePresetButton::apply(int index)
{
    const auto [from, to] = datePreset(index, tovix::today());
    if (!from.isValid() || !from_ || !to_)
        return;
    from_->setValue(from);
    to_->setValue(to);
    emit applied();
}

} // namespace tovix::basekit
