// The grid's cells: what may be edited, new rows while typing, cell and footer texts and colours.
#include "platform/widgets/grid/db_grid.h"

#include "platform/text/delphi_format.h"
#include "platform/widgets/grid/grid_cell_editor.h"
#include "platform/widgets/grid/grid_footer.h"
#include "platform/widgets/grid/grid_model.h"
#include "platform/widgets/grid/grid_view.h"
#include "platform/widgets/support/delphi_color.h"

#include <cmath>
#include <limits>

namespace tovix::widgets {

// Gives an empty QVariant when there is no data set, when the row is negative, or when no field
// has this name; otherwise it reads that row's value at the field's index.
QVariant GridCell::value(const QString &fieldName) const
{
    if (!dataSet || row < 0)
        return {};
    data::Field *f = dataSet->findField(fieldName);
    return f ? dataSet->valueAt(row, f->index()) : QVariant();
}

// A negative row (no current line) is never editable; otherwise only the column decides, so every
// row of a column gets the same answer.
bool TDBGridEh::cellEditable(int row, int col) const
{
    return row >= 0 && columnEditable(col);
}

// Editing needs all of these: a grid and column that are not read-only, an active data set, and a
// bound field that is neither read-only nor calculated. A column with no field, or with a field
// name the data set does not know, is never editable.
bool TDBGridEh::columnEditable(int col) const
{
    TColumnEh *c = column(col);
    if (readOnly_ || !c || c->ReadOnly || !ds_ || !ds_->active())
        return false;
    data::Field *f = c->field();
    return f && !f->readOnly() && f->fieldKind() != data::FieldKind::Calculated;
}

// Runs only when auto-append is on and the active data set is empty, so the first key typed into
// an empty grid can start a new line. Returns false, and so leaves the key to other handlers, when
// nothing is appended.
bool TDBGridEh::appendForTyping()
{
    if (!autoAppend_ || readOnly_ || !ds_ || !ds_->active() || !ds_->isEmpty())
        return false;
    // The typed key opens a text editor: not on a check box or hidden column.
    auto typable = [this](int i) {
        const TColumnEh *c = column(i);
        return c && c->Visible && !c->Checkboxes && columnEditable(i);
    };
    // The selected column is tried first; otherwise the first typable column from the left. With
    // no typable column at all, nothing is appended.
    int col = SelectedIndex();
    if (!typable(col)) {
        col = -1;
        for (int i = 0; i < columnCount() && col < 0; ++i)
            if (typable(i))
                col = i;
    }
    if (col < 0)
        return false;
    lastCol_ = col; // the new line's cursor lands in this column
    // An append the data set refuses is reported and counts as not handled.
    try {
        ds_->append();
    } catch (const data::DataSetError &e) {
        reportError(e.message());
        return false;
    }
    // The data set's record numbers are 1-based and the model's rows are 0-based, so record 1 is
    // model row 0. If the new record has no model row yet, the cursor is left where it is.
    const int r = ds_->recNo() - 1;
    if (r < 0 || r >= model_->rowCount())
        return false;
    if (view_->currentIndex() != model_->index(r, col))
        view_->setCurrentIndex(model_->index(r, col));
    return true;
}

// Down on the last model row appends a follower line. Returning true means the key is used up,
// even when the append fails or the typed text is refused. Returning false lets normal navigation
// handle Down.
bool TDBGridEh::appendOnDown()
{
    const QModelIndex cur = view_->currentIndex();
    if (!autoAppend_ || !cur.isValid() || cur.row() != model_->rowCount() - 1 ||
        !columnEditable(cur.column()))
        return false;
    // Text typed into the cell goes into its line first; refused, it stays to be mended.
    if (QWidget *ed = cellEditor()) {
        // The in-place editor is written through the model only when its text differs from what
        // was loaded. A refused write keeps the cursor and the text on this line. originalText is
        // then brought up to date, so a later commit does not write the same text again.
        if (auto *e = qobject_cast<TDBGridInplaceEdit *>(ed)) {
            if (e->text() != e->originalText) {
                if (!model_->setData(cur, e->text(), Qt::EditRole))
                    return true;
                e->originalText = e->text();
            }
        } else {
            emit view_->itemDelegate()->commitData(ed);
        }
    }
    // The data set's own record must also be the last line. The view can be on the last row while
    // the data set is elsewhere, and then no line is appended.
    if (!ds_ || !ds_->active() || ds_->recNo() != model_->rowCount())
        return false;
    if (ds_->state() == data::DataSetState::Insert && !ds_->modified())
        return false; // a new line nothing was typed into gets no follower
    const int col = cur.column();
    try {
        ds_->append();
    } catch (const data::DataSetError &e) {
        reportError(e.message());
        return true;
    }
    const int r = ds_->recNo() - 1;
    if (r >= 0 && r < model_->rowCount() && view_->currentIndex() != model_->index(r, col))
        view_->setCurrentIndex(model_->index(r, col));
    return true;
}

namespace {

bool isFloatType(data::FieldType t) { return t == data::FieldType::Float || t == data::FieldType::Currency; }

} // namespace

// Layers of styling, each overriding the one before: the view's font and palette, then the
// column's bold, colours and alternate row colour, then the selection highlight. After that come
// the alignment, the text, and finally the two hooks, which may change anything.
CellParams TDBGridEh::cellParams(int row, int col, bool selected, bool focused) const
{
    CellParams p;
    TColumnEh *c = column(col);
    p.font = view_->font();
    const QPalette pal = view_->palette();
    p.fontColor = pal.color(QPalette::Text);
    p.background = pal.color(QPalette::Base);
    p.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (!c)
        return p;
    data::Field *f = c->field();
    if (c->FontBold)
        p.font.setBold(true);
    if (c->FontColor)
        p.fontColor = delphiColor(*c->FontColor);
    if (c->Color)
        p.background = delphiColor(*c->Color);
    else if (evenRowColor_ && (row + 1) % 2 == 0)
        p.background = evenColor();
    // Selection beats both column colours, so a coloured column still shows as highlighted.
    if (selected) {
        p.background = pal.color(QPalette::Active, QPalette::Highlight);
        p.fontColor = pal.color(QPalette::Active, QPalette::HighlightedText);
    }
    if (c->Alignment)
        p.alignment = *c->Alignment;
    else if (f)
        p.alignment = f->alignment();
    // An alignment with no vertical part is centred vertically; for example AlignRight becomes
    // AlignRight | AlignVCenter. An alignment that already has a vertical flag keeps it.
    if (!(p.alignment & Qt::AlignVertical_Mask))
        p.alignment |= Qt::AlignVCenter;

    // Cells get no text when the data set is inactive, when the row is outside the records or the
    // column has no field, and in check-box columns, which the delegate draws as a box.
    if (f && ds_ && ds_->active() && row >= 0 && row < ds_->recordCount() && !c->Checkboxes) {
        const QVariant v = ds_->valueAt(row, f->index());
        bool empty = false;
        // Only Float and Currency fields are blanked, and only when the value is non-null and
        // exactly 0.0. A null value, or a zero in an integer field, is shown as usual.
        if (c->ZeroDrawnEmpty && isFloatType(f->dataType()) && !v.isNull() && v.toDouble() == 0.0)
            empty = true;
        // Compares display text with the row above, so row 0 always shows. In a run of equal
        // texts, only the first line of the run shows it.
        if (!empty && c->HideDuplicates && row > 0 &&
            ds_->displayTextAt(row - 1, f->index()) == ds_->displayTextAt(row, f->index()))
            empty = true;
        if (!empty) {
            // The column's DisplayFormat applies to numeric and DateTime fields with a value.
            // Every other case, including nulls, uses the data set's own display text.
            if (!c->DisplayFormat.isEmpty() && !v.isNull() && f->isNumeric())
                p.text = tovix::text::formatFloat(c->DisplayFormat, v.toDouble());
            else if (!c->DisplayFormat.isEmpty() && !v.isNull() &&
                     f->dataType() == data::FieldType::DateTime)
                p.text = tovix::text::formatDateTime(c->DisplayFormat, v.toDateTime());
            else
                p.text = ds_->displayTextAt(row, f->index());
        }
    }
    // The hooks take a non-const grid, hence the const_cast. OnGetCellParams runs first, so
    // OnDrawColumnCell sees its changes and has the last word.
    GridCell cell{ds_, row, c, selected, focused};
    auto &self = const_cast<TDBGridEh &>(*this);
    if (OnGetCellParams)
        OnGetCellParams(self, cell, p);
    if (OnDrawColumnCell)
        OnDrawColumnCell(self, cell, p);
    return p;
}

// Passes selected = false and focused = false, so hooks that look at selection state give the
// plain, unselected text. Copying uses this text.
QString TDBGridEh::cellText(int row, int col) const { return cellParams(row, col, false, false).text; }

// Clears the whole cache. footerSum rebuilds it lazily, one slot at a time, on the next read.
void TDBGridEh::invalidateFooters()
{
    footerCacheValid_ = false;
    if (footer_)
        footer_->update();
}

// Values are cached per column and footer row; a NaN slot means not yet computed. The sources are
// tried in this order: totals set from outside, then the data set's own sum or count, then a walk
// over the records that skips total rows. Footer rows out of range, or an inactive data set, give
// 0 and are not cached.
double TDBGridEh::footerSum(int col, int footerRow) const
{
    TColumnEh *c = column(col);
    if (!c || footerRow < 0 || footerRow >= int(c->Footers.size()) || !ds_ || !ds_->active())
        return 0.0;
    if (!footerCacheValid_) {
        footerCache_.assign(columns_.size(), {});
        footerCacheValid_ = true;
    }
    auto &cache = footerCache_[size_t(col)];
    // A column given more footers since the cache was built gets a fresh NaN row. Values computed
    // earlier for that column are dropped too.
    if (cache.size() < c->Footers.size())
        cache.assign(c->Footers.size(), std::numeric_limits<double>::quiet_NaN());
    double &slot = cache[size_t(footerRow)];
    if (!std::isnan(slot))
        return slot;
    const TColumnFooterEh &ft = c->Footers[size_t(footerRow)];
    const QString name = ft.FieldName.isEmpty() ? c->FieldName : ft.FieldName;
    // With outside totals pending, Sum and Count both show 0. A Count is taken from them only if
    // rows is non-negative. A Sum is taken from them only if its field name, upper-cased, is among
    // their keys. Anything else falls through to the data set.
    if (footerTotals_) {
        if (footerTotals_->pending && (ft.ValueType == FooterValueType::Count || ft.ValueType == FooterValueType::Sum))
            return slot = 0.0;
        if (ft.ValueType == FooterValueType::Count && footerTotals_->rows >= 0)
            return slot = double(footerTotals_->rows);
        if (ft.ValueType == FooterValueType::Sum) {
            const auto it = footerTotals_->sums.constFind(name.toUpper());
            if (it != footerTotals_->sums.constEnd())
                return slot = *it;
        }
    }
    // A field the data set does not have gives 0. This also keeps the lookup below from returning
    // a null field.
    if (!ds_->findField(name))
        return slot = 0.0;
    // With no total-row test, Sum and Count come straight from the data set. Other value types
    // cache 0.
    if (!totalRows_) {
        switch (ft.ValueType) {
        case FooterValueType::Sum: slot = ds_->sum(name); break;
        case FooterValueType::Count: slot = ds_->recordCount(); break;
        default: slot = 0.0;
        }
        return slot;
    }
    // The lines alone: a total row already holds what the lines above it sum.
    const data::Field *f = ds_->findField(name);
    const bool boolean = f->dataType() == data::FieldType::Boolean;
    double total = 0.0;
    // Example: lines of 10 and 20 followed by a total row of 30 sum to 30, not 60. A Count over
    // the same lines gives 2. Null values add nothing. A Boolean field adds 1 for each true value,
    // so a Sum over it counts the ticks.
    for (int r = 0; r < ds_->recordCount(); ++r) {
        if (totalRows_(*ds_, r))
            continue;
        if (ft.ValueType == FooterValueType::Count) {
            total += 1;
            continue;
        }
        const QVariant v = ds_->valueAt(r, f->index());
        if (!v.isNull())
            total += boolean ? (v.toBool() ? 1 : 0) : v.toDouble();
    }
    return slot = (ft.ValueType == FooterValueType::Sum || ft.ValueType == FooterValueType::Count) ? total : 0.0;
}

// Keys are upper-cased here because footerSum looks names up upper-cased, which makes the match
// ignore case. Two keys that differ only in case collapse into one entry.
void TDBGridEh::setFooterTotals(std::optional<FooterTotals> totals)
{
    if (totals) {
        QHash<QString, double> upper;
        for (auto it = totals->sums.constBegin(); it != totals->sums.constEnd(); ++it)
            upper.insert(it.key().toUpper(), it.value());
        totals->sums = std::move(upper);
    }
    footerTotals_ = std::move(totals);
    invalidateFooters();
}

void TDBGridEh::setTotalRows(RowTest isTotal)
{
    totalRows_ = std::move(isTotal);
    invalidateFooters();
}

// False for any row outside the data set's records, for an inactive data set, or when no test is
// set.
bool TDBGridEh::isTotalRow(int row) const
{
    return totalRows_ && ds_ && ds_->active() && row >= 0 && row < ds_->recordCount() && totalRows_(*ds_, row);
}

// Sum and Count show an empty text, not 0, while outside totals are pending or the data set is
// inactive. Otherwise the number is formatted with the footer's pattern, or with floatToStr when
// the footer has none.
QString TDBGridEh::footerText(int col, int footerRow) const
{
    TColumnEh *c = column(col);
    if (!c || footerRow < 0 || footerRow >= int(c->Footers.size()))
        return {};
    const TColumnFooterEh &ft = c->Footers[size_t(footerRow)];
    switch (ft.ValueType) {
    case FooterValueType::StaticText:
        return ft.Value;
    case FooterValueType::Sum:
    case FooterValueType::Count: {
        if (!ds_ || !ds_->active() || (footerTotals_ && footerTotals_->pending))
            return {};
        const double v = footerSum(col, footerRow);
        if (!ft.DisplayFormat.isEmpty())
            return tovix::text::formatFloat(ft.DisplayFormat, v);
        return tovix::text::floatToStr(v);
    }
    case FooterValueType::None:
        break;
    }
    return {};
}

// The default is right-aligned text on the grid's footer colour. The column's alignment overrides
// it, and the footer's own alignment overrides that; AlignVCenter is always OR-ed in. Static text
// with neither alignment set is left-aligned instead.
CellParams TDBGridEh::footerParams(int col, int footerRow) const
{
    CellParams p;
    p.font = view_->font();
    p.fontColor = view_->palette().color(QPalette::Text);
    p.background = delphiColor(footerColor_);
    p.alignment = Qt::AlignRight | Qt::AlignVCenter;
    TColumnEh *c = column(col);
    if (!c)
        return p;
    if (c->FontBold)
        p.font.setBold(true);
    if (c->Alignment)
        p.alignment = *c->Alignment | Qt::AlignVCenter;
    if (footerRow >= 0 && footerRow < int(c->Footers.size())) {
        const TColumnFooterEh &ft = c->Footers[size_t(footerRow)];
        if (ft.Alignment)
            p.alignment = *ft.Alignment | Qt::AlignVCenter;
        if (ft.ValueType == FooterValueType::StaticText && !ft.Alignment && !c->Alignment)
            p.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        if (ft.Color)
            p.background = delphiColor(*ft.Color);
        if (ft.FontColor)
            p.fontColor = delphiColor(*ft.FontColor);
        if (ft.FontBold)
            p.font.setBold(true);
    }
    p.text = footerText(col, footerRow);
    return p;
}

} // namespace tovix::widgets
