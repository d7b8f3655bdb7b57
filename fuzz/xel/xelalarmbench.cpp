/*
 * Points the bench's XelAlarms at the bench's own alarm words and bypass mask, and sets fixed
 * humidity, temperature and voltage thresholds.
 */
#include "xelalarmbench.h"

XelAlarmBench::XelAlarmBench(quint8 bypassed)
    : bypass(bypassed)
    , probeList{&probes[0], &probes[1], &probes[2], &probes[3]}
{
    alarms.alarmFlags = &alarm;
    alarms.notifyFlags = &notify;
    alarms.bypassMask = &bypass;
    alarms.humidLowVal = 20;
    alarms.humidHighVal = 80;
    alarms.extLowValue = -10;
    alarms.extHighValue = 40;
    alarms.voltLowVal = 11.0;
    alarms.voltHighVal = 14.0;
}
