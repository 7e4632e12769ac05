#pragma once
// Held bills: the bill's lines parked in the file R/<number> of the program
// folder (the dataset's own file form) and brought back later.
#include <QString>

#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::cashier {

// A held bill found in R/: its number and the description rebuilt from its
// lines (the member card is not in the file).
struct StoredHeldBill {
    int number = 0;
    QString description;
};

class HeldBills {
public:
    explicit HeldBills(const QString &programFolder);

    QString filePath(int number) const; // <program folder>/R/<number>

    // Saves every line of the bill as hold number, then builds the
    // description (item names from the last line to the first, each followed
    // by " / ", at most 100 characters) and deletes the lines. False, with the
    // bill unchanged, when the file cannot be written.
    bool hold(tovix::data::ClientDataSet &lines, int number, QString *description) const;
    // Replaces the bill's lines with those held as number. False, with the
    // bill unchanged, when the file cannot be read.
    bool recall(tovix::data::ClientDataSet &lines, int number) const;
    bool remove(int number) const;

    // The readable held bills in R/, by number.
    std::vector<StoredHeldBill> stored() const;
    // The number after every held file in R/, readable or not (0 when none).
    int nextNumber() const;

private:
    std::vector<int> numbers() const;
    QString folder_;
};

} // namespace tovix::cashier
