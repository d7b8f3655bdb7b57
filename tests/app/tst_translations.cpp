/*
 * Checks translation lookups from several angles. Some tests load one catalog file straight from
 * the resources and query it. Others install both catalogs through StationTranslations::install,
 * with 0 for English, 1 for Ukrainian and 2 for Russian, then compare texts built by the station's
 * own decoders, trap tables, upload checks, event table, SNMP client and store. One test reads the
 * .ts sources from the source tree as XML. A slot that installs catalogs removes both translators
 * again itself, program first and toolkit second, so the next data row begins with none installed.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QTranslator>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include "app/about.h"
#include "app/languagechange.h"
#include "forms/settingdialog.h"
#include "core/eventtable.h"
#include "app/stationtranslations.h"
#include "store/storeschema.h"
#include "gateway/gatewaydecode.h"
#include "gateway/gatewayrequests.h"
#include "gateway/gatewaytraps.h"
#include "snmp/snmpclient.h"
#include "xel/xelupload.h"

// The embedded catalogs: the program's own Ukrainian and Russian translations and
// the toolkit's catalogs that main loads beside them.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void programCatalog_translates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        // The compiled catalogs live in the resource system, so these paths work whatever the
        // working directory is.
        const QString uk = QStringLiteral(":/resource/qrvSentravox_uk.qm");
        const QString ru = QStringLiteral(":/resource/qrvSentravox_ru.qm");
        QTest::newRow("uk settings title") << uk << "SettingDialog" << "Settings" << QString::fromUtf8("Налаштування");
        QTest::newRow("ru settings title") << ru << "SettingDialog" << "Settings" << QString::fromUtf8("Настройки");
        // Texts translated outside any class are looked up under the general context "QObject", so
        // the row names that context and not a window's.
        QTest::newRow("uk quit question") << uk << "QObject" << "Quit the application?"
                                          << QString::fromUtf8("Вийти з програми?");
        QTest::newRow("ru quit question") << ru << "QObject" << "Quit the application?"
                                          << QString::fromUtf8("Выйти из программы?");
        QTest::newRow("uk clean title") << uk << "CalendarClean" << "Clean database"
                                        << QString::fromUtf8("Очищення бази даних");
        QTest::newRow("ru about heading") << ru << "About" << "Support:" << QString::fromUtf8("Поддержка:");
        // The lookup key must match the source exactly, including the space before and after the
        // embedded newline; the translation keeps the same layout.
        QTest::newRow("uk notice") << uk << "SettingDialog"
                                   << "Changing the language will take effect \n after the program is restarted!"
                                   << QString::fromUtf8("Зміна мови набуде чинності \n після перезапуску програми!");
        // The start on a full disk: its box and the refusal after it.
        const char *full = "The disk that holds the database is full: the station could store no event. Nothing has "
                           "been changed. Make room on the disk and start the station again.";
        QTest::newRow("uk full disk") << uk << "MainWindow" << full
                                      << QString::fromUtf8("Диск, на якому лежить база даних, заповнено: станція не "
                                                           "змогла б зберегти жодної події. Нічого не змінено. Звільніть "
                                                           "місце на диску і запустіть станцію знову.");
        QTest::newRow("ru full disk") << ru << "MainWindow" << full
                                      << QString::fromUtf8("Диск, на котором находится база данных, заполнен: станция "
                                                           "не смогла бы сохранить ни одного события. Ничего не "
                                                           "изменено. Освободите место на диске и запустите станцию "
                                                           "снова.");
        // The %1 and %2 placeholders must survive in the translation, because the text is filled
        // in with arg() only after it has been translated.
        QTest::newRow("uk full disk, the refusal") << uk << "EventStore" << "the disk that holds \"%1\" is full: %2"
                                                   << QString::fromUtf8("диск, на якому лежить \"%1\", заповнено: %2");
        QTest::newRow("ru full disk, the refusal") << ru << "EventStore" << "the disk that holds \"%1\" is full: %2"
                                                   << QString::fromUtf8("диск, на котором находится \"%1\", заполнен: %2");
    }

    void programCatalog_translates()
    {
        QFETCH(QString, file);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTranslator tr;
        QVERIFY2(tr.load(file), qPrintable(file));
        // QTranslator::translate returns an empty string for a missing entry instead of the
        // source, so an absent or differently keyed message fails here. The UTF-8 conversion keeps
        // any non-ASCII key intact.
        QCOMPARE(tr.translate(context.toUtf8().constData(), source.toUtf8().constData()), expected);
    }

    // Loaded the way main loads them, the toolkit's catalog finds its parts where
    // the build embeds them (not in the working directory), so the toolkit's own
    // buttons and file dialogs follow the chosen language, and the program's
    // catalog is consulted first.
    void toolkitCatalog_translates_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QString>("settingsTitle");
        QTest::newRow("English") << 0 << "Cancel" << "Settings";
        QTest::newRow("uk") << 1 << QString::fromUtf8("Скасувати") << QString::fromUtf8("Налаштування");
        QTest::newRow("ru") << 2 << QString::fromUtf8("Отмена") << QString::fromUtf8("Настройки");
    }

    void toolkitCatalog_translates()
    {
        QFETCH(int, language);
        QFETCH(QString, cancel);
        QFETCH(QString, settingsTitle);
        QTranslator toolkit;
        QTranslator program;
        // Installs both catalogs the way main does. In the English row there is nothing to
        // translate, so each lookup below returns its source text.
        StationTranslations::install(language, toolkit, program);
        // "QPlatformTheme" is the toolkit's own context for standard button texts, so this row
        // only passes if the toolkit catalog was found where the build embeds it.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
        // A program text in the same installed set, showing that the program's catalog answers
        // alongside the toolkit's.
        QCOMPARE(QCoreApplication::translate("SettingDialog", "Settings"), settingsTitle);
        const QString saveAs = QCoreApplication::translate("QFileDialog", "Save As");
        // The file dialog's title must differ from the source in every language except English,
        // which proves that this part of the toolkit's catalog loaded as well.
        QCOMPARE(saveAs == QLatin1String("Save As"), language == 0);
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
    }

    // Texts looked up in the context their code uses: the values of the gateway
    // window's Device Parameters page, the trap lines of the gateway base (its
    // own context and the general one), and the standard traps, which read as
    // written in every language.
    void contextsAsLookedUp_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("lanUp");
        QTest::addColumn<QString>("coreOn");
        QTest::addColumn<QString>("coreOff");
        QTest::addColumn<QString>("e1Trap");
        QTest::addColumn<QString>("exitTrap");
        QTest::addColumn<QString>("sensorTrap");
        QTest::addColumn<QStringList>("uploadProblems");
        QTest::newRow("uk") << 1 << QString::fromUtf8("Увімкнено") << QString::fromUtf8("Увімк.")
                            << QString::fromUtf8("Вимк.") << QString::fromUtf8(" - Trap: зміна стану інтерфейсу E1 № 2: ВТРАТА")
                            << QString::fromUtf8("Trap: завершення програми (sigsegv)")
                            << QString::fromUtf8(" - Trap: перетин температурного порогу: extTemp")
                            << QStringList{QString::fromUtf8("Назва пристрою: 33 байт, пристрій зберігає 32"),
                                           QString::fromUtf8("Налаштування послідовного порту: Швидкість: збережений "
                                                             "індекс 6 не є допустимим варіантом")};
        QTest::newRow("ru") << 2 << QString::fromUtf8("Включен") << QString::fromUtf8("Вкл.")
                            << QString::fromUtf8("Выкл.")
                            << QString::fromUtf8(" - Trap: изменение состояния интерфейса E1 № 2: ПОТЕРЯ")
                            << QString::fromUtf8("Trap: завершение программы (sigsegv)")
                            << QString::fromUtf8(" - Trap: пересечение температурного порога: extTemp")
                            << QStringList{QString::fromUtf8("Название устройства: 33 байт, устройство хранит 32"),
                                           QString::fromUtf8("Настройка последовательного порта: Скорость: сохранённый "
                                                             "индекс 6 не является допустимым вариантом")};
    }

    void contextsAsLookedUp()
    {
        QFETCH(int, language);
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        QString unit;
        // labelAnswer needs somewhere to write the unit, but only the text is compared here.
        QTEST(GatewayDecode::labelAnswer(GatewayRequests::Lan0, 1, &unit).text, "lanUp");
        QTEST(GatewayDecode::labelAnswer(GatewayRequests::MediaCore0State, 1, &unit).text, "coreOn");
        QTEST(GatewayDecode::labelAnswer(GatewayRequests::MediaCore0State, 0, &unit).text, "coreOff");
        // The expected texts keep the leading " - " where the decoder writes one, and the
        // untranslated "Trap" and "E1" stay inside the translated line.
        QTEST(GatewayTraps::decode(5, 3, 11).text, "e1Trap");
        QTEST(GatewayTraps::decode(1, 0, 11).text, "exitTrap");
        QTEST(GatewayTraps::decode(9, 0, 2).text, "sensorTrap");
        // A refused upload names its fields in the operator's language.
        XelUpload::Values upload;
        // A 33-character name is one more than the device stores, which produces the first
        // expected problem, "33 … 32". Baud index 6 is refused as not a valid choice, which
        // produces the second. QTEST compares the whole list, so the order of problems matters.
        upload.nodeName = QString(33, QLatin1Char('A'));
        upload.desc.nrBaud = 6;
        QTEST(XelUpload::check(XelUpload::settings(upload), upload.desc), "uploadProblems");
        QMap<int, QString> texts;
        QMap<int, int> levels;
        // Builds every event code's text under the installed language, for comparison with the
        // untranslated source text of the same code.
        EventTable::build(texts, levels);
        for (int code = 0; code < EventTable::CodeCount; ++code) {
            // Codes from ColdStart through UnknownTrap, both ends included, must equal their
            // source text. Every other code must differ from it, so a translation identical to its
            // English source also fails.
            const bool asWritten = code >= EventCode::ColdStart && code <= EventCode::UnknownTrap;
            QVERIFY2((texts.value(code) == EventTable::sourceText(code)) == asWritten, qPrintable(texts.value(code)));
        }
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
    }

    // With a catalog installed the dialogs speak its language, while names shown
    // as written in every language stay as they are.
    void dialogs_translatedAndNamesKept_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("settingsTitle");
        QTest::addColumn<QString>("aboutTitle");
        QTest::addColumn<QString>("languageTitle");
        QTest::newRow("uk") << ":/resource/qrvSentravox_uk.qm" << QString::fromUtf8("Налаштування")
                            << QString::fromUtf8("Про XEL Dozidez") << QString::fromUtf8("Зміна мови");
        QTest::newRow("ru") << ":/resource/qrvSentravox_ru.qm" << QString::fromUtf8("Настройки")
                            << QString::fromUtf8("О программе XEL Dozidez") << QString::fromUtf8("Смена языка");
    }

    void dialogs_translatedAndNamesKept()
    {
        QFETCH(QString, file);
        QTemporaryDir store;
        // Points user-scope native settings at a temporary directory, so whatever these dialogs
        // read or store stays out of the real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, store.path());
        QTranslator tr;
        QVERIFY(tr.load(file));
        // Installed, rather than only loaded, because the dialogs translate their texts at
        // construction through the application.
        QVERIFY(QCoreApplication::installTranslator(&tr));

        SettingDialog settings;
        QTEST(settings.windowTitle(), "settingsTitle");
        // The language names are written in their own language and stay unchanged whichever
        // catalog is installed.
        auto *languages = settings.findChild<QComboBox *>(QStringLiteral("comboBox_2"));
        QCOMPARE(languages->itemText(1), QString::fromUtf8("Українська"));
        QCOMPARE(languages->itemText(2), QString::fromUtf8("Русский"));
        // Item 3 of this combo box and label_9 below are shown as written in every language, so
        // they must come out unchanged under a catalog.
        QCOMPARE(settings.findChild<QComboBox *>(QStringLiteral("comboBox"))->itemText(3), QStringLiteral("24 x 24"));
        QCOMPARE(settings.findChild<QLabel *>(QStringLiteral("label_9"))->text(), QStringLiteral("XEL-08"));

        About about;
        QTEST(about.windowTitle(), "aboutTitle");
        // The version line must match exactly; the catalog must not touch it.
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("label"))->text(),
                 QStringLiteral("XEL Dozidez Program ver. 2.2.4.6"));

        LanguageChange language;
        QTEST(language.windowTitle(), "languageTitle");
        QCOMPARE(language.findChild<QRadioButton *>(QStringLiteral("radioButton"))->text(), QStringLiteral("English"));
        QCOMPARE(language.findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->text(),
                 QString::fromUtf8("Русский"));
        QCoreApplication::removeTranslator(&tr);
    }

    // Every text of the frame's dialogs has a real translation in both files;
    // names shown as written in every language are not translatable at all.
    void sources_frameDialogsTranslated_data()
    {
        QTest::addColumn<QString>("ts");
        QTest::newRow("uk") << "qrvSentravox_uk.ts";
        QTest::newRow("ru") << "qrvSentravox_ru.ts";
    }

    void sources_frameDialogsTranslated()
    {
        QFETCH(QString, ts);
        // The .ts sources are read from the directory named by DOZ_SOURCE_DIR, not from the
        // resources, because only the sources carry the unfinished markers.
        QFile file(qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/resources/i18n/") + ts);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QStringList frameContexts = QStringLiteral("SettingDialog CalendarClean About LanguageChange").split(QLatin1Char(' '));
        const QStringList asWritten = {QStringLiteral("E-mail: support@orvantis.example"),
                                       QStringLiteral("Phone: +1 555 0100"),
                                       QStringLiteral("Copyright (C) Orvantis. All rights reserved.")};
        QXmlStreamReader xml(&file);
        QString context;
        QString source;
        int checked = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // Relies on the .ts layout: a context's <name> comes before its messages, and each
            // <source> comes before its <translation>, so context and source are current when a
            // translation is reached.
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
                // These two names must not be marked translatable at all, in any context of the
                // file, because they are shown as written in every language.
                QVERIFY2(source != QLatin1String("16 x 16") && source != QLatin1String("database.db3"),
                         qPrintable(source));
            } else if (xml.name() == QLatin1String("translation") && frameContexts.contains(context)) {
                // The check covers only the four frame contexts. A translation still marked
                // unfinished, or left empty, fails and names its context and source.
                const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                const QString text = xml.readElementText();
                QVERIFY2(!unfinished && !text.isEmpty(), qPrintable(context + QLatin1Char('/') + source));
                // A source with at least three Latin letters in a row counts as wording. Its
                // translation must then contain Cyrillic, so an entry that merely copies the
                // English fails.
                if (!asWritten.contains(source) && source.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
                    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(source));
                ++checked;
            }
        }
        QVERIFY(!xml.hasError());
        // Guards against a file in which no frame context matched, which would otherwise pass
        // without checking anything.
        QVERIFY(checked > 0);
    }

    // The live log's lines for traps the system dropped, and for those left in
    // the trap socket at the quit, with their count, in the operator's language.
    void droppedTrapsLine_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("unread");
        // 95024 and 17 are the counts passed to the two SnmpClient texts below, and each must
        // appear in the line as written.
        QTest::newRow("en") << 0
                            << QStringLiteral("Traps dropped by the system: 95024; the trap socket's receive "
                                              "buffer was full")
                            << QStringLiteral("Traps not stored: 17; they reached the trap socket after the quit's "
                                              "last read of it");
        QTest::newRow("uk") << 1
                            << QString::fromUtf8("Повідомлень SNMP Trap відкинуто системою: 95024; приймальний "
                                                 "буфер сокета Trap був переповнений")
                            << QString::fromUtf8("Повідомлень SNMP Trap не збережено: 17; вони надійшли до сокета "
                                                 "Trap після його останнього читання під час виходу");
        QTest::newRow("ru") << 2
                            << QString::fromUtf8("Сообщений SNMP Trap отброшено системой: 95024; приёмный буфер "
                                                 "сокета Trap был переполнен")
                            << QString::fromUtf8("Сообщений SNMP Trap не сохранено: 17; они пришли в сокет Trap "
                                                 "после его последнего чтения при выходе");
    }

    void droppedTrapsLine()
    {
        QFETCH(int, language);
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        // Both lines are built while the catalogs are installed, and the translators are removed
        // before comparing, so a failed comparison cannot leave them installed for the next row.
        const QString line = SnmpClient::droppedTrapsText(95024);
        const QString unread = SnmpClient::unreadTrapsText(17);
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        QTEST(line, "expected");
        QTEST(unread, "unread");
    }

    // Why a database file is refused at start, in the box's second half: in
    // the station's language, as the box's first half ("Error open the
    // database").
    void startRefusalsInTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // the text after the file's name
        // Plain text far longer than a database header, which the store must refuse as not a
        // database.
        const QByteArray text = QByteArray("not the events you are looking for\n").repeated(50);
        // The 16 bytes include the terminating zero of the literal. The 84 zero bytes that follow
        // bring the header to 100 bytes, and the writes below change single bytes of it.
        QByteArray header("SQLite format 3", 16);
        header += QByteArray(84, '\0');
        header[16] = 0x10; // pages of 4096 bytes
        header[18] = 1;
        header[19] = 1;
        // The header declares nine pages of 4096 bytes, 36864 bytes in all, while the padding
        // below leaves the file at 4096 bytes. That gives "4096 of 36864 bytes".
        header[31] = 9; // nine pages, of which one is there
        QByteArray newer = header;
        // Byte 18 is the version the refusal reports, as "версія запису 3".
        newer[18] = 3; // written by a newer engine: it could only be read
        header += QByteArray(4096 - 100, '\0');
        // The newer file is padded to its full nine pages, so its length matches the header and
        // only the version can cause its refusal.
        newer += QByteArray(4096 * 9 - 100, '\0');
        QTest::newRow("en, no database") << 0 << text << QStringLiteral(" is not a database");
        QTest::newRow("uk, no database") << 1 << text << QString::fromUtf8(" не є базою даних");
        QTest::newRow("ru, no database") << 2 << text << QString::fromUtf8(" не является базой данных");
        QTest::newRow("en, cut short") << 0 << header << QStringLiteral(" is cut short (4096 of 36864 bytes)");
        QTest::newRow("uk, cut short") << 1 << header << QString::fromUtf8(" обрізаний (4096 з 36864 байт)");
        QTest::newRow("ru, cut short") << 2 << header << QString::fromUtf8(" обрезан (4096 из 36864 байт)");
        QTest::newRow("uk, newer") << 1 << newer
                                   << QString::fromUtf8(" має новіший формат файлу (версія запису 3), і його можна лише читати");
    }

    void startRefusalsInTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("database.db3"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
        f.close();
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        // Asks the store why it refuses the file, with the catalogs still installed, so the reason
        // comes back in that language.
        const QString problem = StoreSchema::fileProblem(file).why;
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        // Skips the file's path and the two characters after it, so only the text after the name
        // is compared; each expected text begins with the space that follows the name.
        QTEST(problem.mid(file.size() + 2), "expected");
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
