/*
 * Builds the lists of GetRequests (object identifier plus request code) that a gateway form queues
 * when it polls a gateway or converter; nothing here sends them. Single requests come from small
 * builders that join a table prefix and an index. The batch builders go through shared(), which
 * keeps one list per batch and flag set in a per-thread store. Repeated calls with the same flags
 * therefore return the stored list instead of building it again. Only timeslotStates and
 * sipChannelRun build a fresh list on every call.
 */
#include "gateway/gatewayrequests.h"

#include <QHash>

namespace GatewayRequests {

namespace {
// Each table prefix ends in a dot, so indexed() only appends the decimal index, for example
// kE1Table plus "3".
const QLatin1String kTimeslotTable(".1.3.6.1.4.1.32473.1.2.2.1.3.");
const QLatin1String kE1Table(".1.3.6.1.4.1.32473.1.2.3.1.2.");
const QLatin1String kDChannelTable(".1.3.6.1.4.1.32473.1.2.4.1.2.");
const QLatin1String kSipTable(".1.3.6.1.4.1.32473.1.2.5.1.2.");

GatewayRequest make(const QString &oid, int code) { return GatewayRequest{oid, code}; }

// A batch depends only on the few flags it is asked with: it is built once per
// thread and shared by every form that queues it (a site coming back queues the
// same sweep for thousands of gateways at once).
enum Batch : quint32 { E1Batch, DChannelBatch, ParameterBatch, TdmBatch, SipBatch };

// Looks the key up in this thread's store and returns the kept list on a hit; only on a miss is
// build() called, and its result is stored and returned.
template <typename Build>
QList<GatewayRequest> shared(Batch batch, quint32 flags, Build build)
{
    constexpr int MaxKept = 256; // flags that change without end start the store afresh
    thread_local QHash<quint64, QList<GatewayRequest>> kept;
    // The batch fills the high word and the flags the low one, so equal flags of two batches never
    // share a key: DChannelBatch (1) with flags 0x3 gives 0x0000000100000003.
    const quint64 key = (quint64(batch) << 32) | flags;
    const auto it = kept.constFind(key);
    if (it != kept.constEnd())
        return it.value();
    // The store is emptied whole, not trimmed, once 256 keys are kept; the new list is then the
    // only entry.
    if (kept.size() >= MaxKept)
        kept.clear();
    return kept.insert(key, build()).value();
}

// Sets bit k for each true entry among the first count, so count must stay at or below 32; {true,
// false, true} gives 0b101.
quint32 presenceMask(const bool *present, int count)
{
    quint32 mask = 0;
    for (int k = 0; k < count; ++k) {
        if (present[k])
            mask |= 1u << k;
    }
    return mask;
}

GatewayRequest indexed(QLatin1String table, int index, int code)
{
    return make(table + QString::number(index), code);
}
} // namespace

GatewayRequest deviceType() { return make(QStringLiteral(".1.3.6.1.4.1.32473.100.4.0"), DeviceType); }

// Stream 0 asks index 1 with code 4; stream 15 asks index 16 with code 19, which is E1StateLast.
GatewayRequest e1State(int stream) { return indexed(kE1Table, stream + 1, E1StateFirst + stream); }

GatewayRequest macAddress(bool converter)
{
    return make(converter ? QStringLiteral(".1.3.6.1.2.1.2.2.1.6.1") : QStringLiteral(".1.3.6.1.2.1.2.2.1.6.5"),
                MacAddress);
}

GatewayRequest lan0State(bool converter)
{
    return make(converter ? QStringLiteral(".1.3.6.1.2.1.2.2.1.7.1") : QStringLiteral(".1.3.6.1.2.1.2.2.1.7.4"),
                Lan0);
}

GatewayRequest sipProbe(int core)
{
    // Any core other than 0 gets the second probe, at index 235.
    return core == 0 ? indexed(kSipTable, 1, MediaCore0Probe) : indexed(kSipTable, 235, MediaCore1Probe);
}

QList<GatewayRequest> e1States(bool converter)
{
    return shared(E1Batch, converter, [converter] {
        QList<GatewayRequest> list;
        // A converter is asked only its first stream.
        const int count = converter ? 1 : StreamCount;
        for (int k = 0; k < count; ++k)
            list.append(e1State(k));
        return list;
    });
}

QList<GatewayRequest> dChannelStates(bool converter, const bool streamPresent[StreamCount])
{
    const quint32 mask = presenceMask(streamPresent, StreamCount);
    // The presence mask sits above the converter bit. A converter's mask is still part of the key,
    // though its list ignores the mask.
    return shared(DChannelBatch, (mask << 1) | quint32(converter), [converter, mask] {
        QList<GatewayRequest> list;
        if (converter) {
            list.append(indexed(kDChannelTable, 1, DChannel));
            return list;
        }
        for (int k = 0; k < StreamCount; ++k) {
            if (mask & (1u << k))
                list.append(indexed(kDChannelTable, k + 1, DChannel));
        }
        return list;
    });
}

QList<GatewayRequest> deviceParameters(bool converter)
{
    return shared(ParameterBatch, converter, [converter] {
        const GatewayRequest cpu = make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.6.4.0"), TempCpu);
        const GatewayRequest units = make(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.4.1"), MemoryUnits);
        const GatewayRequest total = make(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.5.1"), MemoryTotal);
        const GatewayRequest used = make(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.1"), MemoryUsed);
        const GatewayRequest calls[] = {make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.7.1.0"), CallsSuccess),
            make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.7.2.0"), CallsNormal),
            make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.7.3.0"), CallsFail)};
        const GatewayRequest upTime = make(QStringLiteral(".1.3.6.1.2.1.1.3.0"), UpTime);
        QList<GatewayRequest> list;
        if (converter) {
            // Nine requests for a converter, against seventeen for a gateway below.
            list << cpu << units << total << used << lan0State(true) << calls[0] << calls[1] << calls[2]
                 << upTime;
            return list;
        }
        list << make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.6.1.0"), TempCore0)
             << make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.6.2.0"), TempCore1)
             << make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.6.3.0"), TempAir) << cpu << units << total << used
             << make(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.5.39"), SdTotal)
             << make(QStringLiteral(".1.3.6.1.2.1.25.2.3.1.6.39"), SdUsed) << lan0State(false)
             << make(QStringLiteral(".1.3.6.1.2.1.2.2.1.7.5"), Lan1) << calls[0] << calls[1] << calls[2]
             << make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.8.1.0"), MediaCore0State)
             << make(QStringLiteral(".1.3.6.1.4.1.32473.1.2.8.2.0"), MediaCore1State) << upTime;
        return list;
    });
}

QList<GatewayRequest> timeslotStates(int first)
{
    QList<GatewayRequest> list;
    // Asks 32 consecutive indexes: first 65 asks timeslots 65 to 96.
    for (int n = first; n < first + TimeslotsPerStream; ++n)
        list.append(indexed(kTimeslotTable, n, Timeslot));
    return list;
}

QList<GatewayRequest> tdmStates(bool converter, const bool streamPresent[StreamCount])
{
    // A converter's mask is forced to zero, so every converter call shares one kept list whatever
    // it is passed.
    const quint32 mask = converter ? 0 : presenceMask(streamPresent, StreamCount);
    return shared(TdmBatch, (mask << 1) | quint32(converter), [converter, mask] {
        if (converter)
            return timeslotStates(1);
        QList<GatewayRequest> list;
        for (int k = 0; k < StreamCount; ++k) {
            if (mask & (1u << k))
                list += timeslotStates(TimeslotsPerStream * k + 1);
        }
        return list;
    });
}

QList<GatewayRequest> sipChannelRun(int first)
{
    QList<GatewayRequest> list;
    // Asks 38 indexes, one fewer than a core's channels, because the channel before each run is
    // asked on its own: a probe or a single request.
    for (int n = first; n < first + ChannelsPerCore - 1; ++n)
        list.append(indexed(kSipTable, n, SipChannel));
    return list;
}

QList<GatewayRequest> sipStates(bool converter, const bool mediaCorePresent[2])
{
    const quint32 mask = converter ? 0 : presenceMask(mediaCorePresent, 2);
    return shared(SipBatch, (mask << 1) | quint32(converter), [converter, mask] {
        QList<GatewayRequest> list;
        list.append(sipProbe(0));
        if (converter)
            return list + sipChannelRun(2);
        // Each media core is six DSP cores of 39 channels; the probe asks channel 1
        // (core 0) or 235 (core 1), the runs fill in the rest in ascending order.
        auto core = [&list](int base) {
            list += sipChannelRun(base + 1);
            // For base 1 the singles land on 40, 79, 118, 157 and 196, each followed by its
            // 38-channel run, so core 0 covers 1 to 234; base 235 covers 235 to 468 the same way.
            for (int c = 1; c < 6; ++c) {
                list.append(indexed(kSipTable, base + ChannelsPerCore * c, SipChannel));
                list += sipChannelRun(base + ChannelsPerCore * c + 1);
            }
        };
        if (mask & 1u)
            core(1);
        // The second probe is always queued, even when the mask lacks media core 1.
        list.append(sipProbe(1));
        if (mask & 2u)
            core(235);
        return list;
    });
}

} // namespace GatewayRequests
