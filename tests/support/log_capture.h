#pragma once

// Collects every message the program logs while it is alive, with its
// category, for checks of what a log reader would see.
//
//   LogCapture log(LogCapture::Level::WithDebug);
//   … drive the screen …
//   QCOMPARE(log.countContaining(u"nicht geladen"_s), 1);
//   QVERIFY(log.uncategorised().isEmpty());

#include <QList>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testing_support {

struct LoggedLine {
    QtMsgType type = QtDebugMsg;
    QString category;
    QString message;
};

class LogCapture final {
public:
    // WithDebug also collects the program's debug lines ("velmoranthix.*" and
    // the default category), which the tests' logging rules switch off.
    enum class Level { Default, WithDebug };

    explicit LogCapture(Level level = Level::Default) : m_withDebug(level == Level::WithDebug)
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        m_previous = qInstallMessageHandler(&LogCapture::handle);
        if (m_withDebug)
            s_otherFilter = QLoggingCategory::installFilter(&LogCapture::showProgramDebug);
    }
    ~LogCapture()
    {
        if (m_withDebug)
            QLoggingCategory::installFilter(s_otherFilter);
        qInstallMessageHandler(m_previous);
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    [[nodiscard]] QList<LoggedLine> lines() const
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }
    // The messages of warnings and worse (what a default run prints).
    [[nodiscard]] QStringList warnings() const
    {
        QStringList out;
        for (const LoggedLine &line : lines()) {
            if (line.type != QtDebugMsg && line.type != QtInfoMsg)
                out << line.message;
        }
        return out;
    }
    [[nodiscard]] int countContaining(const QString &text) const
    {
        int count = 0;
        for (const LoggedLine &line : lines())
            count += line.message.contains(text) ? 1 : 0;
        return count;
    }
    // Messages logged under Qt's default category, i.e. without one of the
    // program's; the offscreen platform's own notices are left out.
    [[nodiscard]] QStringList uncategorised() const
    {
        QStringList out;
        for (const LoggedLine &line : lines()) {
            if ((line.category.isEmpty() || line.category == QLatin1String("default"))
                && !line.message.startsWith(QLatin1String("This plugin does not support")))
                out << line.message;
        }
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&s_mutex);
        s_lines.clear();
    }

private:
    static void showProgramDebug(QLoggingCategory *category)
    {
        if (s_otherFilter)
            s_otherFilter(category);
        // The default category too: a line the program logs without a category of its own lands there.
        if (qstrncmp(category->categoryName(), "velmoranthix.", 13) == 0 || qstrcmp(category->categoryName(), "default") == 0)
            category->setEnabled(QtDebugMsg, true);
    }

    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
    }

    static inline QMutex s_mutex;
    static inline QList<LoggedLine> s_lines;
    static inline QLoggingCategory::CategoryFilter s_otherFilter = nullptr;
    QtMessageHandler m_previous = nullptr;
    bool m_withDebug = false;
};

} // namespace testing_support
