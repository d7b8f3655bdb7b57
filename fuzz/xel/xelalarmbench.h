#pragma once

#include <QList>

#include "core/xeldesc.h"
#include "xel/xelalarms.h"

// A form's alarm state without the form: the two alarm words, the bypass mask,
// set thresholds and four CTS probes, wired into one XelAlarms.
struct XelAlarmBench
{
    explicit XelAlarmBench(quint8 bypassed);
    XelAlarmBench(const XelAlarmBench &) = delete;
    XelAlarmBench &operator=(const XelAlarmBench &) = delete;

    int alarm = 0;
    int notify = 0;
    quint8 bypass = 0;
    XelAlarms alarms;
    CtsSensor probes[4];
    QList<CtsSensor *> probeList;
    XelAlarms::Display display;
};
