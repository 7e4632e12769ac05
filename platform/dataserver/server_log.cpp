/*
 * Writes timestamped lines to a log file, or to stderr when no path is given, with each line
 * escaped and cut to kMaxLine characters. write puts a line as it is. writeFor first charges the
 * peer's address one line from a share that refills at one line per kPeerLineEveryMs, up to
 * kPeerBurst. Lines that find the share empty are counted, and the count is reported before the
 * next line from that address that passes. put writes and flushes each line under mutex_, so lines
 * from several threads never interleave.
 */
#include "platform/dataserver/service.h"
#include "platform/core/clock.h"

#include <chrono>

namespace tovix::dataserver {

ServerLog::ServerLog(const QString &path)
{
    // An empty path logs to stderr; own_ stays false, so the destructor leaves stderr open.
    if (path.isEmpty()) {
        file_ = stderr;
        return;
    }
    file_ = std::fopen(path.toLocal8Bit().constData(), "a");
    // A failed open leaves file_ null; isOpen lets the caller refuse to start, and put then writes
    // nothing.
    own_ = file_ != nullptr;
}

ServerLog::~ServerLog()
{
    if (own_)
        std::fclose(file_);
}

namespace {

// Addresses whose shares are kept; beyond it, full shares are forgotten, and
// while there are still too many, new addresses share one.
constexpr size_t kMaxShares = 1024;

QString escaped(const QString &line)
{
    QString out;
    out.reserve(qMin<qsizetype>(line.size(), ServerLog::kMaxLine) + 16);
    qsizetype i = 0;
    // The loop stops once the output reaches kMaxLine; one escape can pass that by a few
    // characters, which the reserve's 16 spare characters cover.
    for (; i < line.size() && out.size() < ServerLog::kMaxLine; ++i) {
        const QChar c = line[i];
        if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == u'\t')
            out += QLatin1String("\\t");
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    // The rest is counted, not written: a 10-character line cut after 4 ends in "...(6 more
    // characters)".
    if (i < line.size())
        out += QStringLiteral("...(%1 more characters)").arg(line.size() - i);
    return out;
}

// The address part of "address:port" (IPv6 addresses hold colons too).
QString addressOf(const QString &peer)
{
    const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? peer.left(colon) : peer;
}

} // namespace

QString logField(const QString &text, int max)
{
    return text.size() <= max ? text : text.left(max) + QStringLiteral("...");
}

void ServerLog::write(const QString &line)
{
    put(escaped(line));
}

void ServerLog::writeFor(const QString &peer, const QString &line)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    QString address = addressOf(peer);
    quint64 dropped = 0;
    {
        std::lock_guard lock(sharesMutex_);
        // The sweep runs only when a new address would exceed the cap. Shares that would have
        // refilled to kPeerBurst by now and owe no dropped-line report are forgotten; if that
        // frees no room, the line is charged to one shared "(other addresses)" entry.
        if (shares_.size() >= kMaxShares && !shares_.contains(address)) {
            for (auto it = shares_.begin(); it != shares_.end();) {
                const double ms = std::chrono::duration<double, std::milli>(now - it->second.at).count();
                if (it->second.lines + ms / kPeerLineEveryMs >= kPeerBurst && it->second.dropped == 0)
                    it = shares_.erase(it);
                else
                    ++it;
            }
            if (shares_.size() >= kMaxShares)
                address = QStringLiteral("(other addresses)");
        }
        auto [it, added] = shares_.try_emplace(address);
        Share &share = it->second;
        if (added)
            share.at = now;
        const double ms = std::chrono::duration<double, std::milli>(now - share.at).count();
        // Refill by elapsed time: with a line every 100 ms, 250 ms of quiet adds 2.5 lines, capped
        // at kPeerBurst.
        share.lines = std::min<double>(kPeerBurst, share.lines + ms / kPeerLineEveryMs);
        share.at = now;
        if (share.lines < 1) {
            ++share.dropped;
            return;
        }
        share.lines -= 1;
        // The dropped count is taken under sharesMutex_ and reported after it is released, so the
        // file write never holds that lock.
        dropped = std::exchange(share.dropped, 0);
    }
    if (dropped > 0)
        put(escaped(QStringLiteral("%1 lines of %2 not logged: too many").arg(QString::number(dropped), address)));
    put(escaped(line));
}

void ServerLog::put(const QString &line)
{
    if (!file_)
        return;
    const QByteArray text = (tovix::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz "))
                             + line + QLatin1Char('\n'))
                                .toUtf8();
    std::lock_guard lock(mutex_);
    std::fwrite(text.constData(), 1, size_t(text.size()), file_);
    std::fflush(file_);
}

} // namespace tovix::dataserver
