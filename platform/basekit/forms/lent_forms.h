#pragma once
// Forms a plug-in library lends to a program or to another plug-in.
//
// The interfaces are declared here; a lending library implements one on its
// form (Q_INTERFACES) and registers a factory for it when it loads:
//
//   const bool lent = tovix::basekit::lendForm<tovix::basekit::MemberCard>(
//       [](QWidget *owner) { return new TV702_1(owner); });
//
// A caller asks for the interface, never for a method by its name:
//
//   auto card = tovix::basekit::borrowForm<tovix::basekit::MemberCard>(owner);
//   if (card) { card->SetStatus(); card.form->ShowModal(); text = card->newVipCode(); }
//
// Which library lends which interface is the table lent_forms.tsv next to
// the programs (modules/lent_forms.tsv); an interface not yet registered
// loads its library from there. A missing table row, library or form gives
// one message (DISPINFO, a failure) and an empty answer, never a crash.
#include "platform/basekit/forms/base_form.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <map>
#include <memory>

namespace tovix::data {
class ClientDataSet;
}

namespace tovix::basekit {

// The member card of the POS library ("会员资料"), as the till registers a new
// member with it.
class MemberCard {
public:
    virtual ~MemberCard();
    static QString caption() { return QStringLiteral("会员资料"); }
    // Prepares the card for a new member; NewVipCode keeps its text.
    virtual void SetStatus() = 0;
    // "*" and the card number of the last member saved through the card;
    // empty before the first.
    virtual QString newVipCode() const = 0;
};

// The item card of the base-data library ("商品资料"), as a document editor
// adds a new item: the card the system parameter GPARAM23 chooses.
class ItemCard {
public:
    virtual ~ItemCard();
    static QString caption() { return QStringLiteral("商品资料"); }
    // Opens the card to add an item. A quick card appends the saved item
    // as a line of lines and posts it; the full card leaves lines alone.
    virtual void SetStatus(tovix::data::ClientDataSet *lines) = 0;
};

// What a factory makes: a form owned by owner, implementing the interface;
// null when the lender has no form for the present settings.
using LentFormFactory = std::function<TFrm_Base *(QWidget *owner)>;

// A borrowed form: the form to show and its interface.
template <class Interface>
struct Borrowed {
    TFrm_Base *form = nullptr;
    Interface *lent = nullptr;
    explicit operator bool() const { return lent != nullptr; }
    Interface *operator->() const { return lent; }
};

class LentForms {
public:
    // The registry of the process.
    static LentForms &instance();

    // The folder of lent_forms.tsv and the libraries (the program's folder
    // unless set).
    void setLibraryDir(const QString &dir);
    QString libraryDir() const;

    // Registers the factory of an interface (by its interface id); a later
    // registration replaces an earlier one. Returns true, for static
    // initialisers.
    bool lend(const QString &iid, LentFormFactory factory);
    // Removes the factory of iid (a test's fake going away).
    void withdraw(const QString &iid);
    // The registered factory of iid, if any.
    LentFormFactory factory(const QString &iid) const;

    // Makes the form of iid under owner, loading its library when no factory
    // is registered yet. Null, after the one message naming caption, when
    // the table, the library or the form is missing; null without a word
    // when the lender made none.
    TFrm_Base *make(const QString &iid, const QString &caption, QWidget *owner);

private:
    LentForms() = default;
    // The library lent_forms.tsv names for iid; empty with *error set.
    QString libraryFor(const QString &iid, QString *error) const;

    QString dir_;
    std::map<QString, LentFormFactory> factories_;
};

template <class Interface>
bool lendForm(LentFormFactory factory)
{
    return LentForms::instance().lend(QString::fromLatin1(qobject_interface_iid<Interface *>()), std::move(factory));
}

// Asks for the form of Interface under owner (see LentForms::make).
template <class Interface>
Borrowed<Interface> borrowForm(QWidget *owner);

// Installs a factory for the life of the object and puts back what was there
// (tests' fakes).
class ScopedLentForm {
public:
    ScopedLentForm(QString iid, LentFormFactory factory);
    ~ScopedLentForm();
    ScopedLentForm(const ScopedLentForm &) = delete;
    ScopedLentForm &operator=(const ScopedLentForm &) = delete;

    template <class Interface>
    static ScopedLentForm of(LentFormFactory factory);

private:
    QString iid_;
    LentFormFactory old_;
};

} // namespace tovix::basekit

Q_DECLARE_INTERFACE(tovix::basekit::MemberCard, "tovix.lent.MemberCard")
Q_DECLARE_INTERFACE(tovix::basekit::ItemCard, "tovix.lent.ItemCard")

namespace tovix::basekit {

// Frees a made form that does not implement the interface of caption and
// says so.
void refuseLentForm(TFrm_Base *form, const QString &caption);

template <class Interface>
Borrowed<Interface> borrowForm(QWidget *owner)
{
    const QString caption = Interface::caption();
    TFrm_Base *form = LentForms::instance().make(QString::fromLatin1(qobject_interface_iid<Interface *>()),
                                                 caption, owner);
    if (!form)
        return {};
    Interface *lent = qobject_cast<Interface *>(form);
    if (!lent) {
        refuseLentForm(form, caption);
        return {};
    }
    return {form, lent};
}

template <class Interface>
ScopedLentForm ScopedLentForm::of(LentFormFactory factory)
{
    return ScopedLentForm(QString::fromLatin1(qobject_interface_iid<Interface *>()), std::move(factory));
}

} // namespace tovix::basekit
