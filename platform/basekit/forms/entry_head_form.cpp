#include "platform/basekit/forms/entry_head_form.h"
