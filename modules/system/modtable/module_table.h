#pragma once
// Tsys_modul, the module table (902): the modules in use with their document
// numbering, edited in the grid. Only the prefix and the scheme are typed in;
// a save writes the changed rows of sys_MODUL by MOD_ID.
#include "platform/basekit/forms/inner_form.h"

#include <QString>
#include <memory>
#include <vector>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::sys {

// A numbering scheme (AUID_CLASS) and the text the table shows for it.
struct NumberingScheme {
    int id;
    const char *text;
};

// The schemes in the order the table offers them.
const std::vector<NumberingScheme> &numberingSchemes();

class Tsys_modul : public tovix::basekit::TFrm_Base_Inner {
    Q_OBJECT
public:
    explicit Tsys_modul(QWidget *owner = nullptr);
    ~Tsys_modul() override;

    // The scheme list (id, class_name) the scheme column looks up.
    tovix::data::ClientDataSet *AdoQry_Tmp = nullptr;

    void InitForm(const tovix::basekit::Trecord &r) override;
    using TFrm_Base_Inner::InitForm;
    // Every load (refresh and filter included) orders the rows by module code.
    void GetData() override;
    void SaveData() override;
    void DBGridEhColEnter() override;
    void applyRights() override;

private:
    std::unique_ptr<tovix::data::ClientDataSet> schemes_;
};

} // namespace tovix::sys
