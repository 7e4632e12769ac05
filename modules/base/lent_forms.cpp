// The forms RV_BASE lends to other plug-ins, registered when the library
// loads: the item card a document editor opens to add an item.
#include "modules/base/items/item_cards.h"
#include "modules/base/items/item_list_logic.h"
#include "platform/basekit/forms/lent_forms.h"
#include "platform/basekit/u_glo.h"

namespace tovix::base {

namespace {

tovix::basekit::TFrm_Base *editorItemCard(QWidget *owner)
{
    const auto kind = editorItemCardKind(tovix::basekit::U_glo().GPARAM23);
    if (!kind)
        return nullptr;
    switch (*kind) {
    case ItemCardKind::Full:
        return new TB001_1(owner);
    case ItemCardKind::Quick1:
        return new TB00A_1(owner);
    case ItemCardKind::Quick3:
        return new TB00A_3(owner);
    }
    return nullptr;
}

[[maybe_unused]] const bool itemCardLent = tovix::basekit::lendForm<tovix::basekit::ItemCard>(editorItemCard);

} // namespace

} // namespace tovix::base
