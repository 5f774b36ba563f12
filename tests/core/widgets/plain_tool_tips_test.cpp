// Tool tips show text as it is. QToolTip draws a text that looks like markup
// as rich text, and names, notes and titles come from the server and other
// users: every tool tip of the program is a fixed text or passes
// plainToolTip, as a whole and in every branch of a choice. The sweep reads
// the sources (tool tips, "What's this", tab tips, the tip roles of items and
// models, QToolTip::showText), so a new one with any other value fails here,
// naming its file and line.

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

// The arguments of a call, split at its top-level commas; from is just past
// its opening bracket. None when the call does not close.
std::optional<QStringList> callArguments(const QString &text, qsizetype from)
{
    const qsizetype close = closingBracket(text, from);
    if (close < 0)
        return std::nullopt;
    QStringList arguments;
    qsizetype start = from;
    walkCode(text.left(close - 1), from, 0, [&](qsizetype i, QChar c, int depth) {
        if (depth == 0 && c == u',') {
            arguments << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
        return false;
    });
    arguments << text.mid(start, close - 1 - start).trimmed();
    return arguments;
}

// The round bracket that the code at `at` stands inside; -1 at the top.
qsizetype enclosingBracket(const QString &text, qsizetype at)
{
    int depth = 0;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u')')
            ++depth;
        else if (c == u'(' && depth-- == 0)
            return i;
        else if (c == u';' || c == u'{' || c == u'}')
            return -1;
    }
    return -1;
}

// A fixed text, or plainToolTip(…) as the whole value; each branch of a choice alike.
bool isPlainToolTip(const QString &raw)
{
    static const QRegularExpression fixed(QStringLiteral(
        R"(^(u"([^"\\]|\\.)*"_s|QStringLiteral\s*\(\s*"([^"\\]|\\.)*"\s*\)|"([^"\\]|\\.)*"|QString\s*\(\s*\)|\{\s*\})$)"));
    const QString value = raw.simplified();
    if (fixed.match(value).hasMatch())
        return true;
    if (value.startsWith(u'(') && closingBracket(value, 1) == value.size())
        return isPlainToolTip(value.mid(1, value.size() - 2));
    if (const auto parts = branches(value))
        return isPlainToolTip(parts->first) && isPlainToolTip(parts->second);
    static const QRegularExpression call(QStringLiteral(R"(^plainToolTip\s*\()"));
    const QRegularExpressionMatch match = call.match(value);
    return match.hasMatch() && closingBracket(value, match.capturedEnd()) == value.size();
}

// "line: value" for each tool tip of the source that is not plain.
QStringList unplainToolTips(const QString &source)
{
    QStringList found;
    const auto lineOf = [&](qsizetype at) { return QString::number(source.left(at).count(u'\n') + 1); };
    const auto note = [&](qsizetype at, const QString &what) {
        found << lineOf(at) + QStringLiteral(": ") + what.simplified();
    };
    // The setters, each with the argument that holds the tip (counted from 0).
    static const QRegularExpression setter(QStringLiteral(
        R"(\b(setToolTip|setWhatsThis|setTabToolTip|setTabWhatsThis|setItemToolTip|QToolTip\s*::\s*showText)\s*\()"));
    for (auto it = setter.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        const int index = name.startsWith(u'Q') || name.startsWith(QLatin1String("setTab")) || name == u"setItemToolTip" ? 1 : 0;
        const std::optional<QStringList> arguments = callArguments(source, match.capturedEnd());
        if (!arguments || arguments->size() <= index || !isPlainToolTip(arguments->at(index)))
            note(match.capturedStart(), source.mid(match.capturedStart(), 160).section(u';', 0, 0));
    }
    // Item data and model roles: the value set or returned for the role.
    static const QRegularExpression role(QStringLiteral(R"(\bQt\s*::\s*(ToolTipRole|WhatsThisRole)\b)"));
    static const QRegularExpression caseLabel(QStringLiteral(R"(^\s*(case\s+[\w:\s]+:\s*)*)"));
    static const QRegularExpression returned(QStringLiteral(R"(^\s*return\b)"));
    for (auto it = role.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype lineStart = source.lastIndexOf(u'\n', match.capturedStart()) + 1;
        const QString before = source.mid(lineStart, match.capturedStart() - lineStart);
        QString value;
        bool understood = false;
        if (before.trimmed().startsWith(QLatin1String("case")) && source.mid(match.capturedEnd()).trimmed().startsWith(u':')) {
            // "case Qt::ToolTipRole:" (with any labels after it), then "return value;".
            qsizetype at = source.indexOf(u':', match.capturedEnd()) + 1;
            at += caseLabel.match(source.mid(at)).capturedLength();
            const QRegularExpressionMatch ret = returned.match(source.mid(at));
            if (ret.hasMatch()) {
                qsizetype stop = -1;
                walkCode(source, at, 0, [&](qsizetype i, QChar c, int depth) {
                    if (depth == 0 && c == u';')
                        stop = i;
                    return stop >= 0;
                });
                value = source.mid(at + ret.capturedEnd(), stop - at - ret.capturedEnd());
                understood = stop >= 0;
            }
        } else {
            // The role as the last argument of a call: the value is the one before it.
            const qsizetype open = enclosingBracket(source, match.capturedStart());
            const std::optional<QStringList> arguments = open >= 0 ? callArguments(source, open + 1) : std::nullopt;
            if (arguments && arguments->size() >= 2
                && role.match(arguments->constLast()).capturedLength() == arguments->constLast().size()) {
                value = arguments->at(arguments->size() - 2);
                understood = true;
            }
        }
        if (!understood || !isPlainToolTip(value))
            note(match.capturedStart(), source.mid(lineStart, 160).section(u';', 0, 0));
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
    QTest::newRow("item data") << "box->setItemData(0, plainToolTip(type.name), Qt::ToolTipRole);" << true;
    QTest::newRow("model role") << "case Qt::ToolTipRole:\n        return plainToolTip(text);" << true;
    QTest::newRow("model role shared with another")
        << "case Qt::ToolTipRole:\n    case Qt::UserRole:\n        return plainToolTip(text);" << true;
    QTest::newRow("shown through plainToolTip") << "QToolTip::showText(m_pos, plainToolTip(m_text), m_widget, m_rect);" << true;
    QTest::newRow("tab tip, fixed") << R"x(tabs->setTabToolTip(2, u"Verlauf"_s);)x" << true;
    QTest::newRow("a name") << "setToolTip(m_notification.title);" << false;
    QTest::newRow("a name after a fixed text") << R"x(button->setToolTip(QStringLiteral("Aktionen für ") + name);)x" << false;
    QTest::newRow("plain, then a name") << "setToolTip(plainToolTip(a) + b);" << false;
    QTest::newRow("none or a name") << "setToolTip(cut ? m_label : QString());" << false;
    QTest::newRow("item data as it is") << "box->setItemData(0, type.name, Qt::ToolTipRole);" << false;
    QTest::newRow("model role as it is") << "case Qt::ToolTipRole:\n        return row.text;" << false;
    QTest::newRow("shown as it is") << "QToolTip::showText(pos, m_text, widget);" << false;
    // Ways past the sweep as it was: a name that only ends like a tip, plainToolTip
    // somewhere else in the statement, a choice in a role, other setters, a blank.
    QTest::newRow("a name ending in ToolTip") << "setToolTip(serverToolTip);" << false;
    QTest::newRow("a tip copied from elsewhere") << "setToolTip(m_label->toolTip());" << false;
    QTest::newRow("item data, plainToolTip beside it")
        << "box->setItemData(0, name, Qt::ToolTipRole); // not plainToolTip(name)" << false;
    QTest::newRow("item data, a choice with a name")
        << "box->setItemData(0, cut ? name : plainToolTip(name), Qt::ToolTipRole);" << false;
    QTest::newRow("model role, a choice with a name")
        << "case Qt::ToolTipRole:\n        return cut ? plainToolTip(text) : text;" << false;
    QTest::newRow("shown, plainToolTip elsewhere") << "QToolTip::showText(pos, m_text, plainToolTip(x) == y ? w : v);" << false;
    QTest::newRow("shown with a blank") << "QToolTip::showText (pos, m_text, widget);" << false;
    QTest::newRow("set with a blank") << "setToolTip (m_text);" << false;
    QTest::newRow("tab tip") << "tabs->setTabToolTip(2, station.name);" << false;
    QTest::newRow("what's this") << "button->setWhatsThis(note.body);" << false;
    QTest::newRow("what's this role") << "item->setData(note.body, Qt::WhatsThisRole);" << false;
    QTest::newRow("role compared") << "if (role == Qt::ToolTipRole)\n        return row.text;" << false;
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
