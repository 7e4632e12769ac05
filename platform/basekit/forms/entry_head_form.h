#pragma once
// TFrm_Base_Entry_Head: a list of documents, opened in a document editor.
#include "platform/basekit/forms/list_form.h"

namespace tovix::basekit {

class TFrm_Base_Entry_Head : public TFrm_Base_List {
    Q_OBJECT
public:
    using TFrm_Base_List::TFrm_Base_List;
};

} // namespace tovix::basekit
