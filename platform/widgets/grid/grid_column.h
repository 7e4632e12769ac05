#pragma once
// TColumnEh: one column of the data grid, bound to a field, with its titles,
// format, colours, footers, pick list, edit button and pop-up form.
#include "platform/data/client_dataset.h"

#include <QLineEdit>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tovix::widgets {

class TDBGridEh;

enum class FooterValueType { None, Sum, Count, StaticText };

struct TColumnFooterEh {
    FooterValueType ValueType = FooterValueType::None;
    QString Value;         // static text
    QString FieldName;     // summed or counted field; the column's when empty
    QString DisplayFormat; // number pattern ("0.00"); none: shortest text
    std::optional<Qt::Alignment> Alignment;
    std::optional<std::uint32_t> Color;     // $BBGGRR background
    std::optional<std::uint32_t> FontColor; // $BBGGRR
    bool FontBold = false;
};

class TColumnEh {
public:
    QString FieldName;
    QString Title; // "最高价|供应商": two title levels
    int Width = 64;
    std::optional<Qt::Alignment> Alignment; // the field's when unset
    QString DisplayFormat;                  // the field's when empty
    bool Visible = true;
    bool ReadOnly = false;
    // 1: not typed in (read by the forms' column navigation).
    int Tag = 0;
    bool ZeroDrawnEmpty = false; // a zero amount shows empty
    bool Checkboxes = false;
    QStringList PickList;
    bool HideDuplicates = false;
    bool TitleButton = true; // title click sorts (with the grid's sorting on)
    std::optional<std::uint32_t> Color;
    std::optional<std::uint32_t> FontColor;
    bool FontBold = false;
    // The ellipsis button in the cell editor.
    bool ShowEditButton = false;
    std::function<void(TColumnEh &)> OnEditButtonClick;
    // One per footer row.
    std::vector<TColumnFooterEh> Footers;
    TColumnFooterEh &Footer(int row = 0);

    // Shown while the user types in this column; PopupEdit's text follows the editor.
    QPointer<QWidget> PopupForm;
    QPointer<QLineEdit> PopupEdit;

    int Index() const { return index_; }
    TDBGridEh *Grid() const { return grid_; }
    data::Field *field() const;
    QString displayTitle() const;
    // Sort mark: 0 none, 1 ascending, -1 descending.
    int sortMark() const { return sortMark_; }

private:
    friend class TDBGridEh;
    TDBGridEh *grid_ = nullptr;
    int index_ = -1;
    int sortMark_ = 0;
};

} // namespace tovix::widgets
