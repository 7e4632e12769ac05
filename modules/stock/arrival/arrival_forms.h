#pragma once
// The arrival check of a transfer, TCK234_1: the receiving side enters what
// arrived of each line, with a remark, and confirms the transfer as received
// ("确认") or gives it back unreceived ("放弃").
#include "modules/stock/documents/stock_forms.h"
#include "platform/basekit/forms/body_params.h"
#include "platform/basekit/forms/entry_body_form.h"
#include "platform/basekit/trecord.h"

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;

namespace tovix::widgets {
class TLinkEdit;
}
namespace tovix::basekit {
class CardBuilder;
}

namespace tovix::stock {

class TCK234_1 : public tovix::basekit::Tfrm_Base_Entry_Body {
    Q_OBJECT
public:
    explicit TCK234_1(QWidget *owner = nullptr);
    ~TCK234_1() override;

    QLineEdit *Edit1 = nullptr, *BDATE = nullptr, *STRPARAM1 = nullptr, *NOTE = nullptr, *Y_NOTE = nullptr;
    tovix::widgets::TLinkEdit *CK_ID = nullptr, *CK_ID_IN = nullptr;
    QLabel *CK_NAME = nullptr, *CK_ID_IN_NAME = nullptr, *EDATE = nullptr, *Y_WC = nullptr;
    // 1 received, 0 not received.
    int Mark = 1;

    void RefreshData() override;
    void DataSourceDataChange(tovix::data::Field *field) override;
    // "全数收货": every line received as sent.
    void Act_OtherExecute() override;
    // "全数清零": nothing received.
    void Act_CheckExecute() override;
    // "放弃": gives the transfer back unreceived, refused while anything is
    // entered as received; the editor stays open.
    void Act_SetColumnExecute() override;
    // "确认".
    void Act_SaveExecute() override;
    void Act_QuitExecute() override;
    void SaveData() override;
    void SaveHeadData() override;
    // The number is locked here: its check never replaces the transfer's.
    void Edit1Exit();

protected:
    void FormKeyPress(QChar &key) override;

private:
    double received() const;
    void showDifference();
    // Every line's received quantity from what it sent.
    void setReceived(const std::function<double(double)> &fromSent);
    // The transfer's head, and the receipt's remark on a line of its own.
    std::unique_ptr<tovix::basekit::CardBuilder> head_, receipt_;
};

// What the arrival list opens its transfers with: the check editor, owned by
// the list, with the list's call record and slots (the line query, key
// "NOID"); the list sets it as its EditForm, and "点收" opens the current
// transfer in it in "Edit".
TCK234_1 *arrivalEditor(QWidget *list, const tovix::basekit::Trecord &r, const tovix::basekit::BodyParams &body);

// The arrival list's filter: every sending warehouse, the receiving one by
// the user's rights.
class TCK234F : public StockFilter {
    Q_OBJECT
public:
    explicit TCK234F(QWidget *owner = nullptr);
};

// The arrival list: the approved transfers of the warehouses the user
// receives into. "点收" opens the current transfer in the check editor; the
// list never adds, copies or deletes a transfer (233 does, under its rights).
class TCK234 : public StockList {
    Q_OBJECT
public:
    explicit TCK234(QWidget *owner = nullptr);

    void applyRights() override;

protected:
    tovix::basekit::RecordEditor *listEditor(const tovix::basekit::Trecord &r,
                                             const tovix::basekit::BodyParams &body) override;
    tovix::documents::DocumentFilter *createFilter() override { return new TCK234F(this); }
};

} // namespace tovix::stock
