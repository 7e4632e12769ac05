#pragma once
// The registers of the demo data: units of measure, categories, warehouses,
// departments, salesmen, partners and the small lists; the users and the
// cashiers' role; the terminals.
#include "tools/tovix-demo-data/demo_data.h"
#include "tools/tovix-demo-data/demo_support.h"

#include <random>
#include <string>
#include <vector>

namespace tovix::demo {

// A till terminal of a warehouse.
struct Terminal {
    std::string id, ck;
    int warehouse;
};

// Writes the registers over warehouses warehouses.
void writeRegisters(BatchWriter &w, std::mt19937 &rng, const DemoOptions &o, int warehouses);
// Writes the users, their warehouses and rights.
void writeUsers(BatchWriter &w, const DemoOptions &o, int warehouses);
// Writes the terminals and gives them.
std::vector<Terminal> writeTerminals(BatchWriter &w, const DemoOptions &o, int warehouses);

} // namespace tovix::demo
