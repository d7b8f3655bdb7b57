#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QTranslator>
#include <QRegularExpression>
#include <QXmlStreamReader>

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
        const QString uk = QStringLiteral(":/resource/qrvSentravox_uk.qm");
        const QString ru = QStringLiteral(":/resource/qrvSentravox_ru.qm");
        QTest::newRow("uk settings title") << uk << "SettingDialog" << "Settings" << QString::fromUtf8("Налаштування");
        QTest::newRow("ru settings title") << ru << "SettingDialog" << "Settings" << QString::fromUtf8("Настройки");
        QTest::newRow("uk quit question") << uk << "QObject" << "Quit the application?"
                                          << QString::fromUtf8("Вийти з програми?");
        QTest::newRow("ru quit question") << ru << "QObject" << "Quit the application?"
                                          << QString::fromUtf8("Выйти из программы?");
        QTest::newRow("uk clean title") << uk << "CalendarClean" << "Clean database"
                                        << QString::fromUtf8("Очищення бази даних");
        QTest::newRow("ru about heading") << ru << "About" << "Support:" << QString::fromUtf8("Поддержка:");
        QTest::newRow("uk notice") << uk << "SettingDialog"
                                   << "Changing the language will take effect \n after the program is restarted!"
                                   << QString::fromUtf8("Зміна мови набуде чинності \n після перезапуску програми!");
    }

    void programCatalog_translates()
    {
        QFETCH(QString, file);
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QTranslator tr;
        QVERIFY2(tr.load(file), qPrintable(file));
        QCOMPARE(tr.translate(context.toUtf8().constData(), source.toUtf8().constData()), expected);
    }

    // Loaded the way main does, the toolkit catalog finds its parts beside it.
    void toolkitCatalog_translates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uk") << "://resource/qt_uk" << QString::fromUtf8("Скасувати");
        QTest::newRow("ru") << "://resource/qt_ru" << QString::fromUtf8("Отмена");
    }

    void toolkitCatalog_translates()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QTranslator tr;
        QVERIFY2(tr.load(path), qPrintable(path));
        QVERIFY(QCoreApplication::installTranslator(&tr));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), expected);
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
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
                QVERIFY2(source != QLatin1String("16 x 16") && source != QLatin1String("database.db3"),
                         qPrintable(source));
            } else if (xml.name() == QLatin1String("translation") && frameContexts.contains(context)) {
                const bool unfinished = xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished");
                const QString text = xml.readElementText();
                QVERIFY2(!unfinished && !text.isEmpty(), qPrintable(context + QLatin1Char('/') + source));
                if (!asWritten.contains(source) && source.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))))
                    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("\\p{Cyrillic}"))), qPrintable(source));
                ++checked;
            }
        }
        QVERIFY(!xml.hasError());
        QVERIFY(checked > 0);
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
