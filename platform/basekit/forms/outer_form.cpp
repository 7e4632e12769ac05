#include "platform/basekit/forms/outer_form.h"
