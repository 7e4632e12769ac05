#pragma once
// TFrm_Base_Outer: a master-data list, opened in a record card.
#include "platform/basekit/forms/list_form.h"

namespace tovix::basekit {

class TFrm_Base_Outer : public TFrm_Base_List {
    Q_OBJECT
public:
    using TFrm_Base_List::TFrm_Base_List;
};

} // namespace tovix::basekit
