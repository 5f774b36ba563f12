// Tool tips show text as it is. QToolTip draws a text that looks like markup
// as rich text, and names, notes and titles come from the server and other
// users: every tool tip of the program is a fixed text or passes
// plainToolTip. The sweep reads the sources, so a new setToolTip with any
// other value fails here, naming its file and line.

#include "core/widgets/paint_helpers.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

namespace plain_tool_tips_test {

// Declared before the checker's raw strings, which moc cannot read.
class PlainToolTipsTest : public QObject {
    Q_OBJECT

private slots:
    void markupIsShownAsText();
    void checkerTellsPlainFromRich_data();
    void checkerTellsPlainFromRich();
    void everyToolTipOfTheProgramIsPlain();
};

namespace {

// Walks the code from `from`, past string and character literals, handing
// each character with the bracket depth it stands at; stops when visit
// returns true.
template<typename Visit>
void walkCode(const QString &text, qsizetype from, int depth, Visit visit)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < text.size() && text[i] != c; ++i) {
                if (text[i] == u'\\')
                    ++i;
            }
            continue;
        }
        if (c == u')' || c == u']' || c == u'}')
            --depth;
        if (visit(i, c, depth))
            return;
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
    }
}

// The index just past the bracket that closes the one before from; -1 when it does not close.
qsizetype closingBracket(const QString &text, qsizetype from)
{
    qsizetype end = -1;
    walkCode(text, from, 1, [&](qsizetype i, QChar c, int depth) {
        if (depth == 0 && (c == u')' || c == u']' || c == u'}'))
            end = i + 1;
        return end >= 0;
    });
    return end;
}

// The branches of a top-level "a ? b : c", if the value is one.
std::optional<std::pair<QString, QString>> branches(const QString &value)
{
    qsizetype question = -1;
    std::optional<std::pair<QString, QString>> found;
    walkCode(value, 0, 0, [&](qsizetype i, QChar c, int depth) {
        if (depth != 0)
            return false;
        if (c == u'?' && question < 0)
            question = i;
        else if (c == u':' && question >= 0 && value.mid(i - 1, 3).count(u':') == 1)
            found = std::pair{value.mid(question + 1, i - question - 1).trimmed(), value.mid(i + 1).trimmed()};
        return found.has_value();
    });
    return found;
}

// A fixed text, plainToolTip(…) as the whole value, or a tool tip that is one already.
bool isPlainToolTip(const QString &raw)
{
    static const QRegularExpression fixed(QStringLiteral(
        R"(^(u"([^"\\]|\\.)*"_s|QStringLiteral\("([^"\\]|\\.)*"\)|"([^"\\]|\\.)*"|QString\(\)|\{\})$)"));
    static const QRegularExpression copied(QStringLiteral(R"(^[\w>.\-]*(toolTip\(\)|ToolTip)$)"));
    const QString value = raw.simplified();
    if (fixed.match(value).hasMatch() || copied.match(value).hasMatch())
        return true;
    if (const auto parts = branches(value))
        return isPlainToolTip(parts->first) && isPlainToolTip(parts->second);
    const QString call = QStringLiteral("plainToolTip(");
    return value.startsWith(call) && closingBracket(value, call.size()) == value.size();
}

// "line: value" for each tool tip of the source that is not plain.
QStringList unplainToolTips(const QString &source)
{
    QStringList found;
    const auto lineOf = [&](qsizetype at) { return QString::number(source.left(at).count(u'\n') + 1); };
    static const QRegularExpression setter(QStringLiteral(R"(\bsetToolTip\()"));
    for (auto it = setter.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype end = closingBracket(source, match.capturedEnd());
        const QString value = source.mid(match.capturedEnd(), end - 1 - match.capturedEnd());
        if (end < 0 || !isPlainToolTip(value))
            found << lineOf(match.capturedStart()) + QStringLiteral(": ") + value.simplified();
    }
    // Item data and Qt's tip itself: the statement that sets or returns one names plainToolTip.
    static const QRegularExpression other(QStringLiteral(R"(Qt::ToolTipRole|QToolTip::showText\()"));
    for (auto it = other.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = source.lastIndexOf(u'\n', match.capturedStart()) + 1;
        // For "case Qt::ToolTipRole:" the statement after the label.
        const qsizetype stop = source.indexOf(u';', match.capturedEnd());
        const QString statement = source.mid(start, stop - start);
        if (!statement.contains(QLatin1String("plainToolTip(")))
            found << lineOf(match.capturedStart()) + QStringLiteral(": ") + statement.simplified();
    }
    return found;
}

QString sourceFolder()
{
    // This file is tests/core/widgets/…; the program's sources are src/.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../../src"));
}

} // namespace

void PlainToolTipsTest::markupIsShownAsText()
{
    QWidget window;
    window.resize(300, 200);
    auto *button = new QPushButton(QStringLiteral("Kachel"), &window);
    button->setToolTip(plainToolTip(QStringLiteral("<b>x</b> & <a href=\"y\">Link</a>")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // What Qt's own tip draws, shown the way a hovering pointer shows it.
    QHelpEvent hover(QEvent::ToolTip, button->rect().center(), button->mapToGlobal(button->rect().center()));
    QApplication::sendEvent(button, &hover);
    QTRY_VERIFY(QToolTip::isVisible());
    QLabel *tip = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("QTipLabel"))
            tip = static_cast<QLabel *>(top);
    }
    QVERIFY(tip);
    QVERIFY(testing_support::waitUntil([&] { return tip->isVisible(); }));
    QTextDocument drawn;
    drawn.setHtml(tip->text());
    QCOMPARE(drawn.toPlainText(), QStringLiteral("<b>x</b> & <a href=\"y\">Link</a>"));
    QCOMPARE(testing_support::toolTipAsRead(button->toolTip()), drawn.toPlainText());
    QToolTip::hideText();

    // Without it, the same text would lose its brackets.
    QCOMPARE(testing_support::toolTipAsRead(QStringLiteral("<b>x</b>")), QStringLiteral("x"));
    QCOMPARE(plainToolTip(QString()), QString());
}

void PlainToolTipsTest::checkerTellsPlainFromRich_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("plain");
    QTest::newRow("fixed text") << R"x(close->setToolTip(u"Schließen"_s);)x" << true;
    QTest::newRow("fixed literal") << R"x(setToolTip(QStringLiteral("Zurück (Esc)"));)x" << true;
    QTest::newRow("choice of fixed texts") << R"x(m_switch->setToolTip(on ? u"Aus"_s : u"Ein"_s);)x" << true;
    QTest::newRow("through plainToolTip") << "station->setToolTip(plainToolTip(target));" << true;
    QTest::newRow("over lines") << "setToolTip(plainToolTip(\n    a + b));" << true;
    QTest::newRow("none or plain") << "setToolTip(whole ? QString() : plainToolTip(m_full));" << true;
    QTest::newRow("a tip copied") << "setToolTip(m_label->toolTip());" << true;
    QTest::newRow("item data") << "box->setItemData(0, plainToolTip(type.name), Qt::ToolTipRole);" << true;
    QTest::newRow("model role") << "case Qt::ToolTipRole:\n        return plainToolTip(text);" << true;
    QTest::newRow("a name") << "setToolTip(m_notification.title);" << false;
    QTest::newRow("a name after a fixed text") << R"x(button->setToolTip(QStringLiteral("Aktionen für ") + name);)x" << false;
    QTest::newRow("plain, then a name") << "setToolTip(plainToolTip(a) + b);" << false;
    QTest::newRow("none or a name") << "setToolTip(cut ? m_label : QString());" << false;
    QTest::newRow("item data as it is") << "box->setItemData(0, type.name, Qt::ToolTipRole);" << false;
    QTest::newRow("model role as it is") << "case Qt::ToolTipRole:\n        return row.text;" << false;
    QTest::newRow("shown as it is") << "QToolTip::showText(pos, m_text, widget);" << false;
}

void PlainToolTipsTest::checkerTellsPlainFromRich()
{
    QFETCH(QString, source);
    QFETCH(bool, plain);
    QCOMPARE(unplainToolTips(source).isEmpty(), plain);
}

void PlainToolTipsTest::everyToolTipOfTheProgramIsPlain()
{
    const QString root = sourceFolder();
    QVERIFY2(QFileInfo::exists(root + QStringLiteral("/core/widgets/paint_helpers.cpp")), qPrintable(root));
    QStringList findings;
    int files = 0;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        ++files;
        const QString relative = QDir(root).relativeFilePath(path);
        for (const QString &finding : unplainToolTips(QString::fromUtf8(file.readAll())))
            findings << relative + u':' + finding;
    }
    QVERIFY(files > 100);
    QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("Tool tips that may show markup (use plainToolTip):\n") + findings.join(u'\n')));
}

VELMORANTHIX_TEST_MAIN(PlainToolTipsTest)

} // namespace plain_tool_tips_test
#include "plain_tool_tips_test.moc"
