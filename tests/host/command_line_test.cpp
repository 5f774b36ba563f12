/*
 * Pins how UTF-16 program arguments become UTF-8 strings. A table of single texts runs through
 * utf16ToUtf8Argument, followed by null and overlong input, and then whole argument lists go
 * through commandLineToUtf8. Malformed text yields an empty string rather than a partial or
 * repaired one.
 */
#include "host/command_line.h"

#include "support/test_main.h"

#include <QTest>

namespace command_line_test {


class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void convertsOneArgument_data()
    {
        QTest::addColumn<std::u16string>("input");
        QTest::addColumn<std::string>("expected");
        QTest::newRow("ascii") << std::u16string(u"--flag") << std::string("--flag");
        QTest::newRow("umlaut") << std::u16string(u"Jänner") << std::string("J\xC3\xA4nner");
        QTest::newRow("blank inside stays one") << std::u16string(u"a b") << std::string("a b");
        QTest::newRow("euro sign") << std::u16string(u"\u20AC") << std::string("\xE2\x82\xAC");
        QTest::newRow("surrogate pair") << std::u16string(u"\U0001F600") << std::string("\xF0\x9F\x98\x80");
        QTest::newRow("lone high surrogate") << std::u16string(1, char16_t(0xD800)) << std::string();
        // The valid x in front is given up too: one unpaired surrogate empties the whole argument.
        QTest::newRow("lone low surrogate") << (std::u16string(u"x") + char16_t(0xDC00)) << std::string();
        QTest::newRow("empty") << std::u16string() << std::string();
        // The explicit length 5 keeps the NUL and "cd" in the input; without it the literal would
        // already end at "ab".
        QTest::newRow("stops at NUL") << std::u16string(u"ab\0cd", 5) << std::string("ab");
    }
    void convertsOneArgument()
    {
        QFETCH(std::u16string, input);
        QFETCH(std::string, expected);
        QCOMPARE(utf16ToUtf8Argument(input.c_str()), expected);
    }

    void nullTextIsEmpty() { QCOMPARE(utf16ToUtf8Argument(nullptr), std::string()); }

    void readsAtMostTheLimit()
    {
        // Each 'a' is one UTF-16 unit and one UTF-8 byte, so the byte count below equals the limit
        // in units.
        const std::u16string longText(kMaxArgumentUnits + 10, u'a');
        QCOMPARE(utf16ToUtf8Argument(longText.c_str()).size(), kMaxArgumentUnits);
        // A pair split by the limit is not valid text any more.
        std::u16string split(kMaxArgumentUnits - 1, u'a');
        split += u"\U0001F600";
        QCOMPARE(utf16ToUtf8Argument(split.c_str()), std::string());
    }

    void dropsProgramPathAndKeepsLength()
    {
        // The third entry is a lone low surrogate. It must come out as an empty string in its
        // place, so that "drei" stays at index 2.
        const std::vector<std::u16string> argv{u"/usr/bin/velmoranthix_app", u"eins", std::u16string(1, char16_t(0xDFFF)), u"drei"};
        const auto out = commandLineToUtf8(argv);
        QCOMPARE(out.size(), std::size_t(3));
        QCOMPARE(out[0], std::string("eins"));
        QCOMPARE(out[1], std::string());
        QCOMPARE(out[2], std::string("drei"));
        QVERIFY(commandLineToUtf8({u"prog"}).empty());
        QVERIFY(commandLineToUtf8({}).empty());
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(CommandLineTest)

} // namespace command_line_test
#include "command_line_test.moc"
