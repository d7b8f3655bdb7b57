#pragma once

#include <QList>
#include <QString>

#include "core/eventtable.h"

struct CtsSensor;

// The XEL-08's conditions and its alarm words: loops, 220 V inputs, humidity,
// temperature, battery and CTS probes. Each report gives the steps the form then
// takes, in order: events to send (or only to show in the form's log) and alarm
// signals. Texts carry no date and time prefix; the form adds it when it sends.
class XelAlarms
{
public:
    enum Bit { LoopBit = 0x10, HumidityBit = 0x20, TemperatureBit = 0x40, BatteryBit = 0x80,
               Input1Bit = 0x100, Input2Bit = 0x200, CtsBit = 0x400 };
    enum Palette { InactivePalette, AlarmPalette, NormalPalette, DamagePalette, WhitePalette };
    // A loop's type, as the device, its link frames, the form's type boxes and
    // the stored row number it.
    enum LoopType { InactiveLoop = 0, SecurityLoop = 1, FireLoop = 2, FloodLoop = 3, CustomLoop = 4,
                    MainsLoop = 5 };

    struct Step
    {
        enum Kind { Send, LogOnly, Raise, End };
        Kind kind = Send;
        int code = 0;
        int channel = EventTable::NoChannel;
        QString text;
        bool operator==(const Step &o) const
        {
            return kind == o.kind && code == o.code && channel == o.channel && text == o.text;
        }
    };
    using Steps = QList<Step>;

    // What a field shows for a report.
    struct Display
    {
        QString text;
        Palette palette = NormalPalette;
        bool enabled = true;       // the sensor's row
        bool changeEnabled = false; // the row is enabled or disabled by `enabled`
        bool keepColours = false;   // only the text changes
    };

    // The two alarm words of the form (BaseDevice's) and the bypassed loops.
    int *alarmFlags = nullptr;
    int *notifyFlags = nullptr;
    const quint8 *bypassMask = nullptr;
    QString loopNames[4];
    QString inputNames[2];

    int loopState[4] = {1, 1, 1, 1};
    quint8 loopAlarmBits = 0;
    qint8 alarmLoop = 0;
    int input220State[2] = {1, 1};
    int humidState = 2;
    int tempState = 2;
    // The humidity and temperature alarms raised and not ended: a sensor
    // without a reading keeps its alarm until a reading within the thresholds.
    bool humidAlarm = false;
    bool tempAlarm = false;
    bool batteryAlarm = false;
    float batteryVoltage = 0;
    int humidLowVal = 0, humidHighVal = 0;
    int extLowValue = 0, extHighValue = 0;
    double voltLowVal = 0, voltHighVal = 0;
    QString ctsNotifyText;

    Steps loop(int index, unsigned state, Display *display);
    Steps input(int index, int state, Display *display);
    Steps humidity(int value, Display *display);
    Steps temperature(int value, Display *display);
    Steps battery(int tenths, Display *display);
    // One reading of probe `index`; `display` gets the value cell's text and colours.
    Steps cts(const QList<CtsSensor *> &probes, int value, int index, Display *display);

    // Every text a state or reading field of the form can show, in the language
    // installed now: the loop states, the 220 V input states, and the humidity,
    // temperature and battery readings over their ranges ("OFF" among them).
    static QStringList loopStateTexts();
    static QStringList inputStateTexts();
    static QStringList humidityTexts();
    static QStringList temperatureTexts();
    static QStringList batteryTexts();

    // The value no probe reading takes: the probe has no reading.
    static constexpr int CtsNoReading = 255;
    // Humidity and temperature values that mean no reading: the sensor shows
    // "OFF" (its row disabled) and is inactive.
    static constexpr int HumidityNoReading = 255;
    static constexpr int TemperatureNoReading = -128;
    // The battery without a reading: "OFF" on the inactive colours. It raises
    // no event, and its alarm stays as it was until a reading decides.
    static Display batteryNoReading();
    static QString ctsValueText(int value);
    // A battery voltage given in tenths of a volt, as the battery thresholds'
    // spin boxes show theirs: one decimal, the decimal sign of the station's
    // language ("11.0", "11,0").
    static QString voltsText(int tenths);

private:
    // A sensor with a low and a high threshold (humidity, temperature): its
    // state 0 off, 1 beyond the thresholds, 2 within; codes firstCode + state.
    // `alarm` is its alarm, raised beyond the thresholds and ended within.
    Steps rangeSensor(int value, bool off, int low, int high, int &state, bool &alarm, int bit, int firstCode,
                      const char *const texts[3], Display *display);
    void set(int bits, bool notify = true);
    void clear(int bits);
    Steps ctsAlarm(bool raise, const QList<CtsSensor *> &probes, int code, int channel, const QString &text);
};
