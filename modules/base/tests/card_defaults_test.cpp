// "新增" after another record: every card of the library starts from its
// defaults, whatever the previous record left in its controls.
#include "modules/base/items/item_cards.h"
#include "modules/base/partners/cash_bank_forms.h"
#include "modules/base/partners/partner_forms.h"
#include "modules/base/quick/quick_cards.h"
#include "modules/base/registers/flat_forms.h"
#include "modules/base/tests/base_form_test.h"
#include "modules/base/trees/tree_forms.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QTemporaryDir>
#include <functional>
#include <map>

using namespace tovix::base;
using namespace tovix::basekit;

namespace {

// The inputs of a card by object name: texts, ticks, choices.
std::map<QString, QString> inputs(TFrm_Base_Detail &card)
{
    std::map<QString, QString> values;
    for (QWidget *w : card.ClientPanel->findChildren<QWidget *>()) {
        const QString name = w->objectName();
        if (auto *e = qobject_cast<QLineEdit *>(w); e && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            values[name] = e->text();
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
            values[name] = b->isChecked() ? "1" : "0";
        else if (auto *c = qobject_cast<QComboBox *>(w))
            values[name] = QString::number(c->currentIndex());
    }
    return values;
}

// What the previous record leaves: every input changed.
void fillEveryInput(TFrm_Base_Detail &card)
{
    for (QWidget *w : card.ClientPanel->findChildren<QWidget *>()) {
        if (auto *e = qobject_cast<QLineEdit *>(w); e && !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            e->setText("7");
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
            b->setChecked(!b->isChecked());
        else if (auto *c = qobject_cast<QComboBox *>(w); c && c->count() > 1)
            c->setCurrentIndex((c->currentIndex() + 1) % c->count());
    }
}

class CardDefaults : public tovix::base::testing::CardFormTest {};

TEST_F(CardDefaults, AddStartsFromTheDefaultsAfterAnotherRecord)
{
    QTemporaryDir settings;
    const struct {
        const char *card;
        std::function<TFrm_Base_Detail *(QWidget *)> make;
    } cases[] = {
        {"TB002_1", [](QWidget *o) { return new TB002_1(o); }},
        {"TB003_1", [](QWidget *o) { return new TB003_1(o); }},
        {"TB123_1", [](QWidget *o) { return new TB123_1(o); }},
        {"TB124_1", [](QWidget *o) { return new TB124_1(o); }},
        {"TB125_1", [](QWidget *o) { return new TB125_1(o); }},
        {"TB004_1", [](QWidget *o) { return new TB004_1(o); }},
        {"TB006_1", [](QWidget *o) { return new TB006_1(o); }},
        {"TB007_1", [](QWidget *o) { return new TB007_1(o); }},
        {"TB008_1", [](QWidget *o) { return new TB008_1(o); }},
        {"TB113_1", [](QWidget *o) { return new TB113_1(o); }},
        {"TB114_1", [](QWidget *o) { return new TB114_1(o); }},
        {"TB122_1", [](QWidget *o) { return new TB122_1(o); }},
        {"TB001_1",
         [&settings](QWidget *o) {
             auto *c = new TB001_1(o);
             c->SettingsDir = settings.path();
             return c;
         }},
        {"TB00A_1", [](QWidget *o) { return new TB00A_1(o); }},
        {"TB00A_3", [](QWidget *o) { return new TB00A_3(o); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.card);
        TFrm_Base_Detail *card = c.make(owner.get());
        card->SetUserParam("101", "", "", "", "", "1");
        card->InitCard(kModeAdd, nullptr);
        const auto defaults = inputs(*card);
        fillEveryInput(*card);
        card->InitCard(kModeAdd, nullptr);
        for (const auto &[name, value] : inputs(*card))
            EXPECT_EQ(value, defaults.at(name)) << name.toStdString();
        delete card;
    }
}

} // namespace
