// The cursor and the edit states: moving, editing, posting, cancelling, deleting.
#include "platform/data/client_dataset_internal.h"

#include <algorithm>

namespace tovix::data {

// ---------------------------------------------------------------- cursor

int ClientDataSet::recNo() const
{
    if (ctxId_ >= 0)
        return posOf(ctxId_) + 1;
    return cur_ + 1;
}

void ClientDataSet::moveTo(int pos, bool scrollEvent)
{
    const int before = currentId();
    cur_ = pos;
    ++generation_;
    if (currentId() != before || !scrollEvent) {
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
    }
    if (scrollEvent && currentId() != before)
        fireAfterScroll();
}

int ClientDataSet::bookmarkAt(int row) const
{
    return row >= 0 && row < int(view_.size()) ? view_[size_t(row)] : -1;
}

bool ClientDataSet::gotoBookmark(int bookmark)
{
    requireActive();
    checkBrowseMode();
    const int pos = bookmark >= 0 && size_t(bookmark) < recs_.size() ? posOf(bookmark) : -1;
    if (pos < 0)
        return false;
    bof_ = eof_ = false;
    moveTo(pos);
    return true;
}

void ClientDataSet::setRecNo(int n)
{
    requireActive();
    checkBrowseMode();
    if (view_.empty())
        return;
    n = std::clamp(n, 1, int(view_.size()));
    bof_ = eof_ = false;
    moveTo(n - 1);
}

void ClientDataSet::first()
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = true;
    eof_ = false;
    moveTo(0);
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return;
    }
    bof_ = false;
    eof_ = true;
    moveTo(int(view_.size()) - 1);
}

void ClientDataSet::next()
{
    moveBy(1);
}

void ClientDataSet::prior()
{
    moveBy(-1);
}

int ClientDataSet::moveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    if (view_.empty()) {
        bof_ = eof_ = true;
        return 0;
    }
    const int target = cur_ + distance;
    const int clamped = std::clamp(target, 0, int(view_.size()) - 1);
    bof_ = target < 0 || (distance < 0 && clamped == cur_);
    eof_ = target >= int(view_.size()) || (distance > 0 && clamped == cur_);
    if (distance == 0)
        bof_ = eof_ = false;
    const int moved = clamped - cur_;
    if (moved != 0)
        moveTo(clamped);
    return moved;
}

// ---------------------------------------------------------------- editing

void ClientDataSet::startInsert(bool atEnd)
{
    requireActive();
    checkBrowseMode();
    const int id = int(recs_.size());
    Rec r;
    r.status = UpdateStatus::Inserted;
    recs_.push_back(std::move(r));
    cells_.resize(size_t(id));
    cells_.emplace_back(size_t(dataFields_));
    const int curId = currentId();
    if (atEnd || curId < 0) {
        order_.push_back(id);
    } else {
        const auto it = std::find(order_.begin(), order_.end(), curId);
        order_.insert(it, id);
    }
    const int pos = atEnd || cur_ < 0 ? int(view_.size()) : cur_;
    notify(DataSetEvent::AboutToInsertRow, pos);
    view_.insert(view_.begin() + pos, id);
    posDirty_ = true;
    notify(DataSetEvent::RowInserted, pos);
    cur_ = pos;
    bof_ = false;
    eof_ = atEnd;
    state_ = DataSetState::Insert;
    editId_ = id;
    buf_.assign(size_t(dataFields_), QVariant());
    modified_ = false;
    ++generation_;
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
    fireAfterScroll();
}

void ClientDataSet::append()
{
    startInsert(true);
}

void ClientDataSet::insert()
{
    startInsert(false);
}

void ClientDataSet::edit()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (view_.empty()) {
        append();
        return;
    }
    editId_ = currentId();
    buf_ = rowCopy(editId_);
    state_ = DataSetState::Edit;
    modified_ = false;
    notify(DataSetEvent::StateChanged);
}

void ClientDataSet::post()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (beforePost_) {
        const Handler h = beforePost_;
        h(*this);
        if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
            return; // the handler posted or cancelled
    }
    const int id = editId_;
    Rec &r = recs_[size_t(id)];
    if (state_ == DataSetState::Insert) {
        setRow(id, buf_);
        r.status = UpdateStatus::Inserted;
        r.changeSeq = ++changeSeq_;
    } else if (buf_ != rowCopy(id)) {
        if (r.status == UpdateStatus::Unmodified) {
            r.orig = rowCopy(id);
            r.status = UpdateStatus::Modified;
            r.changeSeq = ++changeSeq_;
        }
        setRow(id, buf_);
    }
    buf_.clear();
    editId_ = -1;
    state_ = DataSetState::Browse;
    modified_ = false;
    ++generation_;
    placeAfterPost(id);
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::RowChanged, cur_);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
}

void ClientDataSet::cancel()
{
    if (state_ == DataSetState::Insert) {
        const int id = editId_;
        const int pos = cur_;
        state_ = DataSetState::Browse;
        editId_ = -1;
        buf_.clear();
        modified_ = false;
        recs_[size_t(id)].dead = true;
        order_.erase(std::find(order_.begin(), order_.end(), id));
        notify(DataSetEvent::AboutToRemoveRow, pos);
        view_.erase(view_.begin() + pos);
        posDirty_ = true;
        notify(DataSetEvent::RowRemoved, pos);
        if (size_t(id) + 1 == recs_.size()) {
            recs_.pop_back();
            cells_.resize(std::min(cells_.size(), recs_.size()));
        }
        if (view_.empty()) {
            cur_ = -1;
            bof_ = eof_ = true;
        } else {
            cur_ = std::min(pos, int(view_.size()) - 1);
            bof_ = eof_ = false;
        }
        ++generation_;
        notify(DataSetEvent::StateChanged);
        notify(DataSetEvent::CurrentChanged, cur_);
        dataChanged(nullptr);
        fireAfterScroll();
    } else if (state_ == DataSetState::Edit) {
        state_ = DataSetState::Browse;
        editId_ = -1;
        buf_.clear();
        modified_ = false;
        ++generation_;
        notify(DataSetEvent::StateChanged);
        notify(DataSetEvent::RowChanged, cur_);
        dataChanged(nullptr);
    }
}

void ClientDataSet::checkBrowseMode()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    if (modified_)
        post();
    else
        cancel();
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (view_.empty())
        throw DataSetError(QStringLiteral("数据集“%1”没有记录可删除").arg(name_));
    const bool wasEditing = state_ == DataSetState::Edit;
    if (wasEditing) {
        state_ = DataSetState::Browse;
        editId_ = -1;
        buf_.clear();
        modified_ = false;
    }
    const int pos = cur_;
    const int id = view_[size_t(pos)];
    Rec &r = recs_[size_t(id)];
    if (r.status == UpdateStatus::Inserted) {
        r.dead = true;
        r.changeSeq = -1;
        order_.erase(std::find(order_.begin(), order_.end(), id));
    } else {
        if (r.status == UpdateStatus::Unmodified) {
            r.orig = rowCopy(id);
            r.changeSeq = ++changeSeq_;
        }
        r.status = UpdateStatus::Deleted;
        r.deleted = true;
    }
    notify(DataSetEvent::AboutToRemoveRow, pos);
    view_.erase(view_.begin() + pos);
    posDirty_ = true;
    notify(DataSetEvent::RowRemoved, pos);
    if (view_.empty()) {
        cur_ = -1;
        bof_ = eof_ = true;
    } else if (pos >= int(view_.size())) {
        cur_ = int(view_.size()) - 1;
        bof_ = false;
        eof_ = true;
    } else {
        cur_ = pos;
        bof_ = eof_ = false;
    }
    ++generation_;
    if (wasEditing)
        notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::CurrentChanged, cur_);
    dataChanged(nullptr);
    fireAfterScroll();
}

UpdateStatus ClientDataSet::updateStatus() const
{
    const int id = contextId();
    return id < 0 ? UpdateStatus::Unmodified : recs_[size_t(id)].status;
}

} // namespace tovix::data
