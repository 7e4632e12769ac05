#include "platform/basekit/sys_params.h"

#include "platform/basekit/u_glo.h"

namespace tovix::basekit {

namespace {

bool isSeparatorBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

bool needsQuotes(const QString &v)
{
    for (QChar c : v)
        if (isSeparatorBlank(c) || c == u'"' || c == u',')
            return true;
    return false;
}

} // namespace

QStringList splitCommaText(const QString &text)
{
    QStringList out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipBlanks = [&] {
        while (i < n && isSeparatorBlank(text[i]))
            ++i;
    };
    skipBlanks();
    while (i < n) {
        QString value;
        if (text[i] == u'"') {
            ++i;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        value += u'"';
                        i += 2;
                        continue;
                    }
                    ++i; // closing quote
                    break;
                }
                value += text[i++];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isSeparatorBlank(text[i]) && text[i] != u',')
                ++i;
            value = text.mid(start, i - start);
        }
        out << value;
        skipBlanks();
        if (i < n && text[i] == u',') {
            if (i + 1 == n)
                out << QString();
            ++i;
            skipBlanks();
        }
    }
    return out;
}

QString joinCommaText(const QStringList &values)
{
    if (values.size() == 1 && values.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList parts;
    parts.reserve(values.size());
    for (const QString &v : values) {
        if (needsQuotes(v)) {
            QString q = v;
            q.replace(u'"', QStringLiteral("\"\""));
            parts << u'"' + q + u'"';
        } else {
            parts << v;
        }
    }
    return parts.join(u',');
}

bool parseWholeNumber(const QString &text, int *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    qsizetype i = 0;
    if (t[0] == u'+' || t[0] == u'-')
        i = 1;
    if (i == t.size())
        return false;
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < u'0' || t[k] > u'9')
            return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok && value)
        *value = v;
    return ok;
}

SystemParams::SystemParams()
{
    for (int i = 0; i < kPlaces; ++i)
        places_ << QStringLiteral("1");
}

SystemParams SystemParams::parse(const QString &param)
{
    SystemParams p;
    const QStringList values = splitCommaText(param);
    for (int i = 0; i < kPlaces && i < values.size(); ++i)
        p.places_[i] = values[i];
    return p;
}

QString SystemParams::text() const
{
    return joinCommaText(places_);
}

bool SystemParams::flag(int i) const
{
    return places_[i] != u"0";
}

bool SystemParams::flagExactlyOne(int i) const
{
    return places_[i] == u"1";
}

int SystemParams::digits(int i, int minimum) const
{
    int v = 0;
    if (!parseWholeNumber(places_[i], &v) || v < minimum)
        return minimum;
    return v;
}

QString SystemParams::textUnlessOne(int i) const
{
    return places_[i] == u"1" ? QString() : places_[i];
}

QString SystemParams::choice(int i) const
{
    const QString &v = places_[i];
    const bool ok = i == place::Rounding ? (v == u"1" || v == u"2" || v == u"3")
                                         : (v == u"0" || v == u"1" || v == u"2");
    return ok ? v : QStringLiteral("1");
}

bool SystemParams::doubleQuantity() const
{
    return places_[place::DoubleQuantity] == u"0";
}

bool SystemParams::memberNumberingOn() const
{
    int v = 0;
    return parseWholeNumber(places_[place::MemberNumberDigits], &v) && v > 1;
}

int SystemParams::memberNumberDigits() const
{
    const QString &t = places_[place::MemberNumberDigits];
    if (t == u"0" || t == u"1")
        return 0;
    int v = 0;
    if (!parseWholeNumber(t, &v) || v < 4)
        return 4;
    return v;
}

int SystemParams::partnerCodeDigits() const
{
    return flag(place::AutoPartnerCode) ? digits(place::PartnerCodeDigits, 4) : 0;
}

int SystemParams::pointsRate() const
{
    int v = 0;
    if (!parseWholeNumber(places_[place::PointsRate], &v) || v < 1)
        return 1;
    return v;
}

void SystemParams::setFlag(int i, bool on)
{
    places_[i] = on ? QStringLiteral("1") : QStringLiteral("0");
}

void SystemParams::setDoubleQuantity(bool on)
{
    places_[place::DoubleQuantity] = on ? QStringLiteral("0") : QStringLiteral("1");
}

void SystemParams::setMemberNumbering(bool on, const QString &digits)
{
    places_[place::MemberNumberDigits] = on ? digits : QStringLiteral("0");
}

TillParams readTillParams(const SystemParams &p)
{
    TillParams t;
    t.discountColumn = p.flag(place::TillDiscount);
    t.allowNoBarcode = p.flag(place::TillNoBarcode);
    t.specColumn = p.flag(place::TillSpecColumn);
    t.barcodeColumn = p.flag(place::TillShowsBarcode);
    t.weighingOn = p.flag(place::TillWeighing);
    if (p.place(place::WeighPrefix) != u"1")
        t.weighPrefix = p.place(place::WeighPrefix);
    int v = 0;
    // A digit count that is no number keeps its default.
    if (p.place(place::WeighItemDigits) != u"1" && parseWholeNumber(p.place(place::WeighItemDigits), &v))
        t.weighItemDigits = v;
    if (p.place(place::WeighPriceDigits) != u"1" && parseWholeNumber(p.place(place::WeighPriceDigits), &v))
        t.weighPriceDigits = v;
    if (t.weighPriceDigits < 5)
        t.weighPriceDigits = 5;
    t.noBarcodeName = p.place(place::NoBarcodeName);
    return t;
}

void applySystemParams(const SystemParams &p, GlobalState &g)
{
    g.GPARAM0 = p.flag(place::AutoItemCode);
    g.GPARAM1 = p.flag(place::ItemCodeByCategory);
    g.GPARAM2 = p.digits(place::ItemSerialDigits, 6);
    g.GPARAM3 = p.place(3);
    g.GPARAM4 = p.flag(place::MultiUnit);
    g.GPARAM5 = p.place(5);
    g.GPARAM6 = p.partnerCodeDigits();
    g.GPARAM7 = p.place(7);
    g.GPARAM8 = p.place(8);
    g.GPARAM9 = p.place(9);
    g.GPARAM10 = p.place(10);
    g.GPARAM11 = p.place(11);
    g.GPARAM12 = p.place(12);
    g.GPARAM13 = p.place(13);
    g.GPARAM14 = p.place(14);
    g.GPARAM15 = p.place(15);
    g.GPARAM16 = p.place(16);
    g.GPARAM17 = p.place(17);
    g.GPARAM18 = p.place(18);
    g.GPARAM19 = p.place(19);
    g.GPARAM21 = p.place(21);
    g.GPARAM22 = p.flag(place::SearchByItemCode);
    g.GPARAM23 = p.place(place::ItemEntryWindow);
    g.GPARAM24 = p.flagExactlyOne(place::Quotations);
    g.GPARAM25 = p.flagExactlyOne(place::ShelfLife);
    g.GPARAM26 = p.place(place::SalePricePolicy);
    g.GPARAM27 = p.place(27);
    g.GPARAM28 = p.doubleQuantity();
    g.GPARAM29 = p.memberNumberDigits();

    g.gwl_id = p.flag(place::TillShowsBarcode);
    g.G_CHECKDATE = p.flag(place::FormalUse) || g.g_net != 1;
    g.G_VIPF = p.pointsRate();
}

QString numberFormatFor(int decimals)
{
    if (decimals <= 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(decimals, u'0');
}

int decimalsOf(const QString &format)
{
    const int n = int(format.size()) - 2;
    return n < 0 ? 0 : n;
}

} // namespace tovix::basekit
