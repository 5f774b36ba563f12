#include "core/models/json_utils.h"

#include <QTest>

class JsonUtilsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readIntTruncatesAndRejectsNonNumbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("integer") << "7" << false << qint64(7);
        QTest::newRow("decimal 7.0") << "7.0" << false << qint64(7);
        QTest::newRow("2.9 toward zero") << "2.9" << false << qint64(2);
        QTest::newRow("-2.9 toward zero") << "-2.9" << false << qint64(-2);
        QTest::newRow("-0.5") << "-0.5" << false << qint64(0);
        QTest::newRow("text") << "\"7\"" << true << qint64(0);
        QTest::newRow("bool") << "true" << true << qint64(0);
        QTest::newRow("null") << "null" << true << qint64(0);
    }
    void readIntTruncatesAndRejectsNonNumbers()
    {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        QFETCH(qint64, expected);
        const Json value = Json::parse(json.toStdString());
        if (fails) {
            try {
                (void)readInt(value);
                QFAIL("expected a type error");
            } catch (const ModelError &e) {
                QVERIFY(e.isTypeError());
            }
        } else {
            QCOMPARE(readInt(value), expected);
        }
    }

    void decodeListKinds()
    {
        auto decode = [](const Json &o) { return readInt(field(o, "id")); };
        QVERIFY(decodeList<qint64>(Json(nullptr), decode).isEmpty());
        QVERIFY(decodeList<qint64>(Json::array(), decode).isEmpty());
        QCOMPARE(decodeList<qint64>(Json::parse(R"([{"id":1},{"id":2.5}])"), decode), (QList<qint64>{1, 2}));
        try {
            (void)decodeList<qint64>(Json::parse(R"({"id":1})"), decode);
            QFAIL("object accepted as list");
        } catch (const ModelError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("JSON-Array erwartet, erhalten: ")));
        }
        try {
            (void)decodeList<qint64>(Json::parse("[1]"), decode);
            QFAIL("number accepted as list element");
        } catch (const ModelError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("JSON-Objekt erwartet, erhalten: ")));
        }
    }

    void parseDateCarriesOverAndRejectsShapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("short parts") << "2025-1-5" << QDate(2025, 1, 5) << QString();
        QTest::newRow("day overflow") << "2025-02-30" << QDate(2025, 3, 2) << QString();
        QTest::newRow("month overflow") << "2025-13-01" << QDate(2026, 1, 1) << QString();
        QTest::newRow("slashes") << "2025/01/05" << QDate() << "Ungültiges Datum";
        QTest::newRow("two parts") << "2025-01" << QDate() << "Ungültiges Datum";
        QTest::newRow("negative year") << "-2025-01-01" << QDate() << "Ungültiges Datum";
        QTest::newRow("letters") << "2025-01-xx" << QDate() << "Ungültige Zahl";
        QTest::newRow("time part") << "2025-03-01T08:00" << QDate() << "Ungültige Zahl";
    }
    void parseDateCarriesOverAndRejectsShapes()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QFETCH(QString, error);
        try {
            const QDate got = parseDate(text);
            QVERIFY2(error.isEmpty(), "expected a format error");
            QCOMPARE(got, expected);
        } catch (const ModelError &e) {
            QCOMPARE(e.message(), error);
            QVERIFY(e.isFormatError());
        }
    }

    void writesDatesAndTimestamps()
    {
        QCOMPARE(dateToJson(QDate(987, 1, 5)), QStringLiteral("0987-01-05"));
        QCOMPARE(timestampToJson(QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC)),
                 QStringLiteral("2025-03-01T08:00:00.000Z"));
        const QDateTime local(QDate(2025, 7, 1), QTime(10, 30, 5, 120), Qt::LocalTime);
        QCOMPARE(parseTimestamp(timestampToJson(local)), local.toUTC());
    }

    void parsesTimestampForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime utc(QDate(2025, 3, 1), QTime(7, 0), Qt::UTC);
        QTest::newRow("Z") << "2025-03-01T07:00:00Z" << utc;
        QTest::newRow("offset") << "2025-03-01T08:00:00+01:00" << utc;
        QTest::newRow("fraction") << "2025-03-01T07:00:00.000000Z" << utc;
        QTest::newRow("blank") << "2025-03-01 07:00Z" << utc;
        QTest::newRow("local") << "2025-03-01T07:00" << QDateTime(QDate(2025, 3, 1), QTime(7, 0), Qt::LocalTime);
    }
    void parsesTimestampForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(parseTimestamp(text), expected);
    }

    void calendarSteps()
    {
        QCOMPARE(mondayOf(QDate(2025, 3, 9)), QDate(2025, 3, 3)); // Sunday
        QCOMPARE(mondayOf(QDate(2025, 3, 3)), QDate(2025, 3, 3));
        QCOMPARE(addDays(QDate(2025, 1, 31), 1), QDate(2025, 2, 1));
        QCOMPARE(addDays(QDate(2024, 3, 1), -1), QDate(2024, 2, 29));
        QVERIFY(isSameDay(QDateTime(QDate(2025, 1, 1), QTime(0, 1)), QDateTime(QDate(2025, 1, 1), QTime(23, 59))));
    }
};

QTEST_GUILESS_MAIN(JsonUtilsTest)
#include "json_utils_test.moc"
