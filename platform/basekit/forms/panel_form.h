#pragma once
// TFrm_Base_Panel: a form with a tool bar, head controls and a grid over its
// main data set; the base of the lists and of the document editor.
#include "platform/basekit/forms/common_form.h"

#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QScrollArea;
class QToolBar;
class QVBoxLayout;

namespace tovix::data {
class ClientDataSet;
class Field;
}
namespace tovix::widgets {
class TDBGridEh;
}

namespace tovix::basekit {

class TFrm_Base_Panel : public TFrm_Base_Common {
    Q_OBJECT
public:
    explicit TFrm_Base_Panel(QWidget *owner = nullptr);
    ~TFrm_Base_Panel() override;

    tovix::data::ClientDataSet *AdoQry_Main = nullptr;
    tovix::widgets::TDBGridEh *DBGridEh = nullptr;
    QToolBar *ToolBar = nullptr;
    QLabel *Lab_Condition = nullptr; // condition caption above the grid
    QWidget *HeadPanel = nullptr;    // controls above the grid
    QVBoxLayout *HeadLayout = nullptr;

    // Typed number of a numeric line field: stored as typed; "**" stores
    // nothing and leaves the value (callers use it to recompute only).
    virtual void SetFloatText(tovix::data::Field &field, const QString &text);
    // Attaches SetFloatText to the named fields.
    void bindFloatText(const QStringList &fields);
    // Display formats of the quantity, price and amount fields of slots 10-12
    // and of the date fields of slot 13.
    void applyNumberFormats();

    // Shows or hides the grid columns of the cost fields (see costFields).
    void setcbj(bool visible);
    QStringList costFields{"DJ", "MONEY"};

protected:
    // A head wider than the screen leaves scrolls sideways; the grid scrolls
    // its own columns.
    void fitInto(const QSize &room) override;
    QAction *addAction(const QString &name, const QString &text, const QKeySequence &key,
                       std::function<void()> run);
    QVBoxLayout *MainLayout = nullptr;

private:
    std::unique_ptr<tovix::data::ClientDataSet> main_;
    QScrollArea *headScroll_ = nullptr;
};

} // namespace tovix::basekit
