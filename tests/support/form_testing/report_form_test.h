#pragma once
// What the report tests share: a sys_GROUP set read as the options dialog
// opens it, a result's column names, and ReportFormTest, the fixture over a
// form-test base that drives the options dialog (onDialog, or cancelled)
// with the report's stored options removed before and after.
#include "modules/documents/reports/report_descriptors.h"
#include "platform/basekit/forms/dialog_form.h"
#include "platform/data/client_dataset.h"
#include "platform/widgets/edits/date_edit.h"
#include "platform/widgets/edits/prop_storage.h"
#include "platform/widgets/grid/db_grid.h"
#include "tests/support/form_testing/form_test.h"

#include <QFile>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

namespace tovix::testing {

// The rows of a sys_GROUP set as the dialog opens them.
inline std::vector<tovix::reports::GroupRow> groupSetRows(TestDatabase &db, int set)
{
    tovix::data::ClientDataSet ds;
    ds.loadFromResultSet(db.rows(tovix::reports::groupRowsSql(set)));
    return tovix::reports::groupRowsFrom(ds);
}

inline QStringList columnNames(const tovix::ResultSet &rs)
{
    QStringList n;
    for (const auto &c : rs.columns)
        n << c.name;
    return n;
}

template <class Base>
class ReportFormTest : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
        driver = std::make_unique<tovix::basekit::ScopedModalDriver>([this](tovix::basekit::TFrm_Base &f) {
            FormTest::activate(&f);
            FormTest::settle();
            if (onDialog)
                onDialog(f);
            else
                f.setModalResult(tovix::basekit::mrCancel);
        });
    }
    void TearDown() override
    {
        driver.reset();
        QFile::remove(tovix::widgets::PropStorage::defaultIniFileName());
        Base::TearDown();
    }

    // The options of March 2024.
    static void march(tovix::basekit::TFrm_Sys_Filter &d)
    {
        d.BDATE->setValue(QDate(2024, 3, 1));
        d.EDATE->setValue(QDate(2024, 3, 31));
    }
    static void click(QWidget &form, const char *button)
    {
        auto *b = form.findChild<QPushButton *>(button);
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The titles of the grid's visible columns, in order.
    static QStringList titles(const tovix::widgets::TDBGridEh &grid)
    {
        QStringList t;
        for (int i = 0; i < grid.columnCount(); ++i)
            if (grid.column(i)->Visible)
                t << grid.column(i)->displayTitle();
        return t;
    }

    std::function<void(tovix::basekit::TFrm_Base &)> onDialog;
    std::unique_ptr<tovix::basekit::ScopedModalDriver> driver;
};

} // namespace tovix::testing
