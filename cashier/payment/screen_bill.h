#pragma once
// The sale screen's bill as the save takes it: the lines of Adoqry_Main and
// the labels' texts.
#include "cashier/payment/bill_save.h"
#include "cashier/sale/sale_logic.h"

namespace tovix::cashier {

SaleBill saleBillOf(SaleLogic &sale);
SaleContext saleContext();

} // namespace tovix::cashier
