#pragma once
// The module call record: what the host hands to a module entry and to InitForm.
#include <QString>
#include <QtGlobal>
#include <array>

namespace tovix::basekit {

// Eight rights switches and a text. Switch 0: may import items (add items);
// switch 1: may modify (confirm the settings dialog); switch 6: may see cost
// prices and profit. The others are reserved.
struct TQsRecord {
    std::array<bool, 8> qs{};
    QString text;

    bool allowImport() const { return qs[0]; }
    bool allowModify() const { return qs[1]; }
    bool allowCost() const { return qs[6]; }
};

struct Trecord {
    // The first six are the form's user parameters: module id text,
    // query-only marker, three pass-through values, "1" to show cost and profit.
    std::array<QString, 11> str{};
    std::array<quint8, 12> bytes{};      // reserved
    std::array<QString, 6> str2{};       // reserved
    TQsRecord qsrecord;
    quint8 reserved1 = 0;
    quint8 debug = 0;                    // debug flag
    quint8 standalone = 0;               // stand-alone edition flag
    quint8 reserved2 = 0;
    int modcode = 0;                     // the module code, e.g. 201
    QString str3;                        // reserved
    std::array<quint8, 8> bytes2{};      // reserved

    const QString &moduleId() const { return str[0]; }
    // The six texts SetUserParam receives.
    std::array<QString, 6> userParams() const
    {
        return {str[0], str[1], str[2], str[3], str[4], str[5]};
    }
};

} // namespace tovix::basekit
