#pragma once
// Customers and suppliers: one register on two tables. The kind says what
// differs (table, ledger classes, texts); the statements, checks and the web
// address rule are the same for both.
#include "platform/basekit/forms/record_description.h"

#include <QString>
#include <QStringList>

namespace tovix::base {

struct PartnerKind {
    int module;              // 113 customers, 114 suppliers
    QString table;           // "D1102", "D1103"
    QString caption;         // list caption
    QString codeTitle;       // list title of the code column
    QString numberCaption;   // caption of the number in messages
    QString numberTaken;     // the number is taken
    QString filterLabel;     // label of the filter edit
    QString who;             // "客户", "供应商"
    QString firstClass;      // class account of the first ledger account
    QString secondClass;     // prefix of the second ledger account
    QStringList documents;   // document heads that post to the partner's accounts
};

const PartnerKind &customerKind();
const PartnerKind &supplierKind();

// The partner's record description: its table's key and name, the card's
// fields (number, grade, region, names, contact, telephones, addresses, web,
// delivery method).
const tovix::basekit::RecordDescription &partnerRecord(const PartnerKind &kind);

// The list: every partner with its region and delivery method, both empty
// where the partner has none (or one no longer registered).
QString partnerListSql(const PartnerKind &k);
// Delete template for one key (%S): refuses with the partner's code when its
// ledger accounts are in use, else deletes the ledger rows and the partner.
// Reads the account codes from the row being deleted.
QString partnerDeleteTemplate(const PartnerKind &k);
// The refusal text of a partner whose accounts are in use.
QString partnerInUseMessage(const PartnerKind &k, const QString &number);
// Existence check of a number.
QString partnerExistsSql(const PartnerKind &k, const QString &number);

// The second ledger account: the class prefix in place of the first four
// characters of the first account ("1151" alone when it has four or fewer).
QString secondAccount(const PartnerKind &k, const QString &firstAccount);

// Insert of a new partner (the record's row of the card's values by column)
// with its two ledger rows (each only when its code is not there yet), one
// batch.
QString partnerInsertSql(const PartnerKind &k, const tovix::basekit::RecordValues &v, const QString &kmIdA,
                         const QString &kmIdB);
// Update of a partner (by its old number) with the rename of its two ledger
// accounts.
QString partnerUpdateSql(const PartnerKind &k, const tovix::basekit::RecordValues &v, const QString &oldNumber,
                         const QString &kmIdA, const QString &kmIdB);

// The filter: "" for blank input; the text matches code, name, contact,
// pinyin and telephone.
QString partnerFilterCondition(const PartnerKind &k, const QString &typed);
QString partnerFilterCaption(const PartnerKind &k, const QString &typed);

// The address the web link opens: "" for a blank one; addresses starting
// with "www.", "http://" or "https://" (any case) as typed, others with
// "www." in front.
QString webAddress(const QString &typed);
// That address as a URL text: "http://" in front unless it names http or https.
QString webUrlText(const QString &address);

} // namespace tovix::base
