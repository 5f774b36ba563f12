// Two rules of the coroutines that the compiler does not enforce, checked on
// the sources:
// - a statement that awaits holds no conditional expression: GCC 12 runs the
//   wrong arm of `a ? co_await f() : co_await g()`, and gives the value of a
//   conditional passed to the awaited call back twice;
// - a page starts its work through runReported, so that a failure outside the
//   work's own handling is shown: no task of a feature is dropped
//   (`auto task = f(); Q_UNUSED(task);`, a coroutine lambda called on the
//   spot). A controller's own work reports through its state and is left out.
// A new statement of either kind fails here, naming its file and line.

#include "support/test_main.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>

namespace coroutine_rules_test {

// Declared before the checker's raw strings, which moc cannot read.
class CoroutineRulesTest : public QObject {
    Q_OBJECT

private slots:
    void conditionalAwaitsAreFound_data();
    void conditionalAwaitsAreFound();
    void droppedTasksAreFound_data();
    void droppedTasksAreFound();
    void everyAwaitOfTheProgramStandsAlone();
    void everyFlowOfTheFeaturesIsReported();
};

namespace {

// The source with comments and the contents of literals blanked out; lines
// stay where they were.
QString codeOnly(const QString &source)
{
    QString out = source;
    const qsizetype size = out.size();
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < size; ++k) {
            if (out[k] != u'\n')
                out[k] = u' ';
        }
    };
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = out[i];
        if (c == u'/' && i + 1 < size && out[i + 1] == u'/') {
            const qsizetype end = out.indexOf(u'\n', i);
            blank(i, end < 0 ? size : end);
            i = end < 0 ? size : end;
        } else if (c == u'/' && i + 1 < size && out[i + 1] == u'*') {
            const qsizetype end = out.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? size : end + 2);
            i = end < 0 ? size : end + 1;
        } else if (c == u'R' && i + 1 < size && out[i + 1] == u'"') {
            const qsizetype open = out.indexOf(u'(', i);
            const QString close = u')' + out.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = out.indexOf(close, open);
            blank(i + 2, end < 0 ? size : end + close.size() - 1);
            i = end < 0 ? size : end + close.size() - 1;
        } else if (c == u'"' || (c == u'\'' && (i == 0 || !out[i - 1].isLetterOrNumber()))) {
            qsizetype k = i + 1;
            while (k < size && out[k] != c) {
                if (out[k] == u'\\')
                    ++k;
                ++k;
            }
            blank(i + 1, k);
            i = k;
        }
    }
    return out;
}

QString lineOf(const QString &code, qsizetype at)
{
    return QString::number(code.left(at).count(u'\n') + 1);
}

// Where the statement around at starts: just past the ";", "{" or "}" before it.
qsizetype statementStart(const QString &code, qsizetype at)
{
    qsizetype start = 0;
    for (const QChar stop : {u';', u'{', u'}'})
        start = std::max(start, code.lastIndexOf(stop, at) + 1);
    return start;
}

// "line: statement" for each awaiting statement that holds a conditional expression.
QStringList conditionalAwaits(const QString &source)
{
    const QString code = codeOnly(source);
    QStringList found;
    static const QRegularExpression await(QStringLiteral(R"(\bco_await\b)"));
    qsizetype reported = -1;
    for (auto it = await.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype start = statementStart(code, match.capturedStart());
        qsizetype end = code.size();
        for (const QChar stop : {u';', u'{'}) {
            const qsizetype at = code.indexOf(stop, match.capturedEnd());
            if (at >= 0)
                end = std::min(end, at);
        }
        if (start == reported)
            continue;
        // "::" is a scope, not the other half of a conditional.
        const QString statement = QString(code.mid(start, end - start)).replace(QStringLiteral("::"), QStringLiteral("  "));
        const qsizetype question = statement.indexOf(u'?');
        if (question >= 0 && statement.indexOf(u':', question) > question) {
            reported = start;
            found << lineOf(code, match.capturedStart()) + QStringLiteral(": ") + source.mid(start, end - start).simplified();
        }
    }
    return found;
}

// The index of the bracket closing the one at open; -1 when it does not close.
qsizetype closing(const QString &code, qsizetype open)
{
    const QChar first = code[open];
    const QChar last = first == u'{' ? u'}' : u')';
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        if (code[i] == first)
            ++depth;
        else if (code[i] == last && --depth == 0)
            return i;
    }
    return -1;
}

// "line: what" for each task that is started and dropped.
QStringList droppedTasks(const QString &source)
{
    const QString code = codeOnly(source);
    QStringList found;
    static const QRegularExpression unused(QStringLiteral(R"(\bauto\s+(\w+)\s*=[^;]*;\s*(Q_UNUSED|\(void\))\s*\(?\s*\1\s*\)?\s*;)"));
    for (auto it = unused.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        found << lineOf(code, match.capturedStart()) + QStringLiteral(": ") + source.mid(match.capturedStart(), match.capturedLength()).simplified();
    }
    // A coroutine lambda called where it is written: fine when its task is
    // awaited, returned or handed to runReported.
    static const QRegularExpression lambda(QStringLiteral(R"(->\s*QCoro::Task<[^{;]*>\s*\{)"));
    for (auto it = lambda.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype body = match.capturedEnd() - 1;
        const qsizetype end = closing(code, body);
        if (end < 0)
            continue;
        qsizetype next = end + 1;
        while (next < code.size() && code[next].isSpace())
            ++next;
        if (next >= code.size() || code[next] != u'(')
            continue;
        const qsizetype open = code.lastIndexOf(u'[', match.capturedStart());
        const QString before = code.mid(statementStart(code, open), open - statementStart(code, open));
        static const QRegularExpression taken(QStringLiteral(R"(\b(co_await|co_return|return|runReported)\b)"));
        if (!taken.match(before).hasMatch())
            found << lineOf(code, open) + QStringLiteral(": ") + source.mid(open, match.capturedEnd() - open).simplified();
    }
    return found;
}

QString sourceFolder()
{
    // This file is tests/core/widgets/…; the program's sources are src/.
    return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().absoluteFilePath(QStringLiteral("../../../src"));
}

// "file:line: finding" over the sources under folder (relative to src/).
template<typename Check>
QStringList sweep(const QString &folder, Check check, const std::function<bool(const QString &)> &skip = {})
{
    const QString root = sourceFolder();
    QStringList findings;
    QDirIterator it(QDir(root).filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if (skip && skip(relative))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {relative + QStringLiteral(": unlesbar")};
        for (const QString &finding : check(QString::fromUtf8(file.readAll())))
            findings << relative + u':' + finding;
    }
    return findings;
}

} // namespace

void CoroutineRulesTest::conditionalAwaitsAreFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("two awaiting arms") << "const auto day = pick ? co_await pick(a) : co_await fallback(a);" << true;
    QTest::newRow("one awaiting arm") << "const bool stored = uploads ? co_await std::move(*uploads) : true;" << true;
    QTest::newRow("over lines") << "x = a\n    ? co_await f()\n    : b;" << true;
    QTest::newRow("a conditional passed to the awaited call")
        << "co_await save(text.isEmpty() ? std::nullopt : std::optional<QString>(text));" << true;
    QTest::newRow("if with one await each") << "if (pick)\n    day = co_await pick(a);\nelse\n    day = co_await fallback(a);"
                                            << false;
    QTest::newRow("named first") << "const auto role = station ? std::optional(r) : std::nullopt;\nco_await invite(role);"
                                 << false;
    QTest::newRow("scopes and labels") << "case Answer::Accept: comment = co_await ask(Kind::Plain);" << false;
    QTest::newRow("range for") << "for (const auto &row : co_await rows()) {" << false;
    QTest::newRow("in a comment") << "co_await f(); // a ? b : c" << false;
    QTest::newRow("in a text") << R"x(co_await ask(u"Wirklich? Ja: sofort"_s);)x" << false;
    QTest::newRow("in a lambda handed over") << "co_await run([](int a) { return a ? 1 : 2; });" << false;
}

void CoroutineRulesTest::conditionalAwaitsAreFound()
{
    QFETCH(QString, source);
    QFETCH(bool, flagged);
    QCOMPARE(!conditionalAwaits(source).isEmpty(), flagged);
}

void CoroutineRulesTest::droppedTasksAreFound_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("a member's task dropped") << "auto task = runSave();\nQ_UNUSED(task);" << true;
    QTest::newRow("dropped with a comment") << "auto task = runPdf(QPointer<View>(this), codes); // x\n    Q_UNUSED(task); // y"
                                            << true;
    QTest::newRow("dropped by a cast") << "auto running = reload();\n(void)running;" << true;
    QTest::newRow("a lambda called on the spot")
        << "[](QPointer<S> self) -> QCoro::Task<void> {\n    co_await pick(self);\n}(self);" << true;
    QTest::newRow("a lambda called and kept unused")
        << "auto task = [](QPointer<B> guard) -> QCoro::Task<void> { co_await run(); }(button);\nQ_UNUSED(task);" << true;
    QTest::newRow("reported") << "runReported(this, runSave());" << false;
    QTest::newRow("a lambda reported") << "runReported(this, [](QPointer<S> self) -> QCoro::Task<void> {\n    if (x) { y(); }\n}(self));"
                                       << false;
    QTest::newRow("work handed over, not called") << "runReported(this, [scope]() -> QCoro::Task<void> { co_await f(); });"
                                                  << false;
    QTest::newRow("a lambda awaited") << "co_await [](int a) -> QCoro::Task<void> { co_await f(a); }(1);" << false;
    QTest::newRow("a lambda returned") << "return [](int a) -> QCoro::Task<void> { co_await f(a); }(1);" << false;
    QTest::newRow("a value kept") << "auto next = state();\nQ_UNUSED(other);" << false;
}

void CoroutineRulesTest::droppedTasksAreFound()
{
    QFETCH(QString, source);
    QFETCH(bool, flagged);
    QCOMPARE(!droppedTasks(source).isEmpty(), flagged);
}

void CoroutineRulesTest::everyAwaitOfTheProgramStandsAlone()
{
    QVERIFY2(QFileInfo::exists(sourceFolder() + QStringLiteral("/core/widgets/widget_tasks.cpp")), qPrintable(sourceFolder()));
    const QStringList findings = sweep(QStringLiteral("."), conditionalAwaits);
    QVERIFY2(findings.isEmpty(),
             qPrintable(QStringLiteral("A conditional expression in an awaiting statement (write an if, one co_await per "
                                       "statement; name a value before passing it):\n")
                        + findings.join(u'\n')));
}

void CoroutineRulesTest::everyFlowOfTheFeaturesIsReported()
{
    const QStringList findings = sweep(QStringLiteral("features"), droppedTasks,
                                       [](const QString &file) { return file.endsWith(QStringLiteral("_controller.cpp")); });
    QVERIFY2(findings.isEmpty(),
             qPrintable(QStringLiteral("Work started without runReported (a failure would go unheard):\n") + findings.join(u'\n')));
}

VELMORANTHIX_TEST_MAIN(CoroutineRulesTest)

} // namespace coroutine_rules_test
#include "coroutine_rules_test.moc"
