#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include "core/eventcodes.h"

// The event-type table: 89 codes, 0 to 88, each with a fixed text and a level
// (0 alarm, 1 trap or information, 2 normal). The texts are translated in the
// context "QObject" when the table is built.
class EventTable
{
public:
    enum Level { Alarm = 0, Information = 1, Normal = 2 };
    static constexpr int CodeCount = EventCode::Count;
    static constexpr int NoChannel = 0xFFFF;
    // The standard traps (cold start to the catch-all) read as written in every
    // language: they are not translated.
    static constexpr int FirstStandardTrap = EventCode::ColdStart;
    static constexpr int LastStandardTrap = EventCode::UnknownTrap;

    // The untranslated text of a code; empty for a code outside the table.
    static QString sourceText(int code);
    // The text of a code as the table holds it: translated for the installed
    // translators, the standard traps as written; empty outside the table.
    static QString text(int code);
    // A XEL-08's 220 V input and loop traps (codes 63 to 71): their number is
    // filled also where the channel names no input or loop (fillText).
    static bool isInputOrLoopTrap(int code);
    // The level of a code; 0 for a code outside the table.
    static int level(int code);
    // Fills both maps with every code, the texts translated for the installed
    // translators (all but the standard traps).
    static void build(QMap<int, QString> &texts, QMap<int, int> &levels);

    // Names a device gives to the placeholders: the four loop names (stubName1 to
    // stubName4), the two 220 V input names and the CTS probe names in list order.
    struct Names
    {
        QStringList loops;
        QStringList inputs;
        QStringList probes;
    };

    // Fills the placeholders of a table text for an event's channel. The live
    // log, the history list and its export all take their text from here, so one
    // event reads the same wherever it is shown:
    //  - channel 0xFFFF: the text unchanged, unless `fillWithoutChannel` (a
    //    XEL-08's input and loop traps: every placeholder filled, %1 65535);
    //  - codes 42 to 48 and 74, 75: loop channel 0 to 3 numbered from 1 (loop 1
    //    to 4, as every screen numbers them) and its name, or its label where
    //    the name is empty (loopName); another channel gives an empty text;
    //  - codes 66 to 71 (loop traps): loop channel 0 to 3 numbered from 1;
    //  - codes 57 to 59: input channel 0 or 1 numbered from 1 (input 1 or 2,
    //    as the screens number them) and its name, or its label where the name
    //    is empty (inputName); another channel gives an empty text;
    //  - codes 63 to 65 (input traps): input channel 0 or 1 numbered from 1;
    //  - codes 77 to 79 and 88: the channel plus one and the probe's name; a
    //    channel that names no probe gives the channel itself and `missingProbe`
    //    (the probe was deleted since);
    //  - any other code: %1 the channel in decimal.
    static QString fillText(const QString &text, int code, int channel, const Names &names,
                            const QString &missingProbe, bool fillWithoutChannel = false);

    // The label of loop `index` (0 to 3) as the notification dialog shows it,
    // "Loop #1" to "Loop #4" in the installed language; empty for another index.
    static QString loopLabel(int index);
    // What a text calls loop `index`: its name, or its label when the name is
    // empty or blank (a controller known only by its link, or not yet read,
    // has no loop names).
    static QString loopName(const QString &name, int index);
    // The same for 220 V input `index` (0 or 1): "Input 220V #1" or
    // "Input 220V #2" as the notification dialog shows it, and the input's name
    // or that label where the name is empty or blank.
    static QString inputLabel(int index);
    static QString inputName(const QString &name, int index);
};
