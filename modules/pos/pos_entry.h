#pragma once
// The exported entries of libRV_POS.so.
//
// ProcDLL7: the host's module entry for the codes 7xx.
// CreateVipCard: the member card for the till, which resolves it by name at
// run time (see README.md): the card is owned by `owner`; the till calls its
// SetStatus before each registration, shows it modally and reads the
// property NewVipCode.
#include "platform/basekit/module_host.h"

namespace tovix::basekit {
class TFrm_Base_Detail;
}

extern "C" {
TOVIX_MODULE_EXPORT void ProcDLL7(const tovix::basekit::Trecord *record, tovix::basekit::ModuleHost *host);
TOVIX_MODULE_EXPORT tovix::basekit::TFrm_Base_Detail *CreateVipCard(QWidget *owner);
}

namespace tovix::pos {
using CreateVipCardEntry = tovix::basekit::TFrm_Base_Detail *(*)(QWidget *owner);
}
