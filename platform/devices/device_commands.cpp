/*
 * Turns a till's device settings into the bytes sent to its receipt printer, cash drawer and
 * customer display. Each setting text is looked up in a fixed table of known commands, and text
 * that matches no entry is sent as its own GBK-encoded characters.
 */
#include "platform/devices/device_commands.h"

#include "platform/text/gbk.h"

namespace tovix::devices {

namespace {

struct Command {
    const char *setting;
    const char *bytes;
    int size;
};

// The first exact, case-sensitive match wins, so a setting written with spaces, such as "27, 105",
// matches no entry and is sent as its characters.
QByteArray fromTable(const Command *table, int count, const QString &setting)
{
    for (int i = 0; i < count; ++i) {
        if (setting == QLatin1String(table[i].setting))
            return QByteArray(table[i].bytes, table[i].size);
    }
    return text::toGbk(setting);
}

} // namespace

QByteArray paperCutBytes(const QString &setting)
{
    static const Command table[] = {
        {"27,105", "\x1b\x69", 2},
        {"27,100,51", "\x1b\x64\x33", 3},
        {"29,86,1,0", "\x1d\x56\x01\x00", 4},
        {"29,86,0", "\x1d\x56\x00", 3},
    };
    return fromTable(table, int(std::size(table)), setting);
}

QByteArray drawerKickBytes(const QString &setting)
{
    static const Command table[] = {
        {"27,112,0,60,255", "\x1b\x70\x00\x3c\xff", 5},
        {"27,112,0,128,128", "\x1b\x70\x00\x80\x80", 5},
        {"2,77", "\x02\x4d", 2},
        {"7", "\x07", 1},
        {"7,28", "\x07\x1c", 2},
        {"221", "\xdd", 1},
    };
    return fromTable(table, int(std::size(table)), setting);
}

QByteArray customerDisplayBytes(const QString &lamp, const QString &text)
{
    return QByteArray("\x1bs") + text::toGbk(lamp) + QByteArray("\x1bQA") + text::toGbk(text) + '\r';
}

} // namespace tovix::devices
