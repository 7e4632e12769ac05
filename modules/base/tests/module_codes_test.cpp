// The library's entry: which form each module code opens, and the answer to
// the codes it does not open.
#include "modules/base/itemquery/tag_forms.h"
#include "modules/base/items/item_list_form.h"
#include "modules/base/module_codes.h"
#include "modules/base/partners/cash_bank_forms.h"
#include "modules/base/partners/partner_forms.h"
#include "modules/base/registers/flat_forms.h"
#include "modules/base/tests/base_form_test.h"
#include "modules/base/trees/tree_forms.h"
#include "platform/basekit/forms/common_form.h"

#include <functional>
#include <memory>

using namespace tovix::basekit;
using tovix::testing::moduleRecord;
using tovix::testing::RecordingHost;

namespace {

class BaseEntry : public tovix::testing::DbFormTest {};

template <class Form>
bool isA(QObject *o)
{
    return dynamic_cast<Form *>(o) != nullptr;
}

TEST_F(BaseEntry, CodesOutsideTheTableAnswerInThePlainBox)
{
    for (int code : {109, 0, 200}) {
        SCOPED_TRACE(code);
        sink->clear();
        RecordingHost host;
        const Trecord r = moduleRecord(code);
        ProcDLL1(&r, &host);
        EXPECT_TRUE(host.forms.empty());
        EXPECT_TRUE(host.frameWidget.findChildren<TFrm_Base_Common *>().isEmpty());
        ASSERT_EQ(sink->messages().size(), 1u);
        EXPECT_EQ(sink->lastText(), "模块未制作" + QString::number(code));
    }
}

TEST_F(BaseEntry, EachCodeOpensItsListWithItsCaption)
{
    using namespace tovix::base;
    struct Case {
        int code;
        std::function<bool(QObject *)> isForm;
        const char *caption;
    };
    const Case cases[] = {
        {101, isA<TB001>, "商品基本资料"},
        {102, isA<TB001A>, "商品标签"},
        {103, isA<TB003>, "计量单位资料"},
        {104, isA<TB004>, "类别资料设定"},
        {107, isA<TB007>, "仓库基本资料"},
        {108, isA<TB008>, "部门基本资料"},
        {111, isA<TB006>, "区域详细划分"},
        {112, isA<TB002>, "公司职员"},
        {113, isA<TB113>, "客户基本资料"},
        {114, isA<TB114>, "供应商基本资料"},
        {122, isA<TB122>, "现金银行"},
        {123, isA<TB123>, "送货方式资料"},
        {124, isA<TB124>, "付款方式"},
        {125, isA<TB125>, "货币基本资料"},
    };
    // A filter shown on opening is cancelled.
    ScopedModalDriver driver([](TFrm_Base &f) { f.setModalResult(mrCancel); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        RecordingHost host;
        const Trecord r = moduleRecord(c.code);
        ProcDLL1(&r, &host);
        ASSERT_EQ(host.forms.size(), 1u);
        auto *form = qobject_cast<TFrm_Base_Common *>(host.forms.front().data());
        ASSERT_TRUE(form);
        EXPECT_TRUE(c.isForm(form));
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(c.caption));
        EXPECT_EQ(form->Tag, c.code);
        EXPECT_EQ(form->parentWidget(), &host.frameWidget);
        EXPECT_EQ(form->UserParam1, QString::number(c.code));
        // Each call makes a new form.
        ProcDLL1(&r, &host);
        ASSERT_EQ(host.forms.size(), 2u);
        EXPECT_NE(host.forms[0], host.forms[1]);
    }
}

} // namespace
