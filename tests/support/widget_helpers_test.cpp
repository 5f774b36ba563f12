/*
 * Checks the widget helpers against a small sign-in window with a title, a line edit, an enabled
 * and a disabled button and a hidden label. Qt Test runs init() and cleanup() around every test
 * function and every data row, so each starts from a fresh window and nothing typed or clicked
 * carries over.
 */
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace widget_helpers_test {

using namespace testing_support;

// Qt Test finds the test functions as private slots and gives init, cleanup and the _data suffix
// their meaning by name, so a rename changes what runs.
class WidgetHelpersTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findsByObjectName();
    void findsByText_data();
    void findsByText();
    void clickNeedsVisibleEnabledWidget();
    void typesAndPressesKeys();
    void waitsForWidgetsToAppearAndGo();
    void grabsPng();

private:
    std::unique_ptr<QWidget> m_window;
    // This and the pointers below are children of m_window, which deletes them; they are valid
    // only from init() to cleanup().
    QLineEdit *m_user = nullptr;
    QPushButton *m_signIn = nullptr;
    // Has no object name, so its text is what identifies it in a warning.
    QPushButton *m_delete = nullptr;
    QLabel *m_hidden = nullptr;
};

void WidgetHelpersTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("window"));
    auto *layout = new QVBoxLayout(m_window.get());
    auto *title = new QLabel(QStringLiteral("Anmeldung – Station 3"));
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title);
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("user"));
    m_user->setPlaceholderText(QStringLiteral("Benutzername"));
    layout->addWidget(m_user);
    m_signIn = new QPushButton(QStringLiteral("&Anmelden"));
    m_signIn->setObjectName(QStringLiteral("signIn"));
    layout->addWidget(m_signIn);
    m_delete = new QPushButton(QStringLiteral("Löschen"));
    m_delete->setEnabled(false);
    layout->addWidget(m_delete);
    // Reads the same as the button without its mnemonic, so the tests can tell shown from hidden
    // matches.
    m_hidden = new QLabel(QStringLiteral("Anmelden"));
    m_hidden->setObjectName(QStringLiteral("hiddenLabel"));
    // An explicit hide() survives the window's show(), which would otherwise show this child too.
    m_hidden->hide();
    layout->addWidget(m_hidden);
    m_window->resize(320, 240);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void WidgetHelpersTest::cleanup()
{
    m_window.reset();
}

void WidgetHelpersTest::findsByObjectName()
{
    QCOMPARE(findWidget(m_window.get(), QStringLiteral("signIn")), m_signIn);
    QCOMPARE(findWidget(m_window.get(), QStringLiteral("window")), m_window.get());
    QCOMPARE(findWidget<QLineEdit>(m_window.get(), QStringLiteral("user")), m_user);
    // The button exists but is no QLineEdit, so the typed form yields null.
    QCOMPARE(findWidget<QLineEdit>(m_window.get(), QStringLiteral("signIn")), nullptr);
    QCOMPARE(findWidget(m_window.get(), QStringLiteral("nothing")), nullptr);
    // Without a root every top-level window is searched.
    QCOMPARE(findWidget(nullptr, QStringLiteral("user")), m_user);
}

void WidgetHelpersTest::findsByText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("objectName");

    QTest::newRow("label") << "Anmeldung – Station 3" << "title";
    QTest::newRow("button without mnemonic") << "Anmelden" << "signIn";
    QTest::newRow("placeholder") << "Benutzername" << "user";
    // No match gives a null QString, which compares equal to the empty name here.
    QTest::newRow("no such text") << "Abmelden" << "";
    QTest::newRow("mnemonic is not text") << "&Anmelden" << "";
}

void WidgetHelpersTest::findsByText()
{
    QFETCH(QString, text);
    QFETCH(QString, objectName);

    QWidget *found = findByText(m_window.get(), text);
    QCOMPARE(found ? found->objectName() : QString(), objectName);
}

void WidgetHelpersTest::clickNeedsVisibleEnabledWidget()
{
    QSignalSpy signIn(m_signIn, &QPushButton::clicked);
    QVERIFY(clickText(m_window.get(), QStringLiteral("Anmelden")));
    QVERIFY(clickNamed(m_window.get(), QStringLiteral("signIn")));
    // One click by text and one by name.
    QCOMPARE(signIn.size(), 2);
    // The visible button wins over the hidden label with the same text.
    QCOMPARE(findAllByText(m_window.get(), QStringLiteral("Anmelden")),
             (QList<QWidget *>{m_signIn, m_hidden}));
    // The typed form skips the button, although it comes first, and takes the hidden label.
    QCOMPARE(findByText<QLabel>(m_window.get(), QStringLiteral("Anmelden")), m_hidden);

    QSignalSpy deleted(m_delete, &QPushButton::clicked);
    // The expected warning has to be announced before the call; the test also fails if it never
    // comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("click: .*Löschen.* is disabled")));
    QVERIFY(!click(m_delete));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("click: .*hiddenLabel.* is not visible")));
    QVERIFY(!click(m_hidden));
    QTest::ignoreMessage(QtWarningMsg, "clickNamed: no widget named \"missing\"");
    QVERIFY(!clickNamed(m_window.get(), QStringLiteral("missing")));
    QCOMPARE(deleted.size(), 0);
}

void WidgetHelpersTest::typesAndPressesKeys()
{
    m_user->setText(QStringLiteral("alt"));
    // Replaces "alt"; "ü", "ö" and "ß" take the non-ASCII path of the typing helper.
    QVERIFY(typeInto(m_user, QStringLiteral("jürgen.größ")));
    QCOMPARE(m_user->text(), QStringLiteral("jürgen.größ"));
    QVERIFY(typeIntoNamed(m_window.get(), QStringLiteral("user"), QStringLiteral("@lkh"), true));
    QCOMPARE(m_user->text(), QStringLiteral("jürgen.größ@lkh"));
    // A filled line edit still answers to its placeholder.
    QCOMPARE(findByText(m_window.get(), QStringLiteral("Benutzername")), m_user);

    // typeText() goes to the focus widget, and the focus may arrive only after some events.
    QTRY_COMPARE(QApplication::focusWidget(), m_user);
    QVERIFY(typeText(QStringLiteral("!")));
    QCOMPARE(m_user->text(), QStringLiteral("jürgen.größ@lkh!"));

    QSignalSpy returnPressed(m_user, &QLineEdit::returnPressed);
    QVERIFY(pressKey(Qt::Key_Return));
    QVERIFY(pressKey(m_user, Qt::Key_Enter));
    // Return through the focus widget and Enter sent directly each emit the signal once.
    QCOMPARE(returnPressed.size(), 2);
    QVERIFY(pressKey(m_user, Qt::Key_Backspace));
    QCOMPARE(m_user->text(), QStringLiteral("jürgen.größ@lkh"));
    // The selection makes a single Delete empty the field.
    QVERIFY(pressKeys(m_user, QKeySequence::SelectAll));
    QVERIFY(pressKey(m_user, Qt::Key_Delete));
    QCOMPARE(m_user->text(), QString());
}

void WidgetHelpersTest::waitsForWidgetsToAppearAndGo()
{
    QPointer<QLabel> late;
    // Fires only while the event loop runs, that is inside waitForWidget() below; findWidget()
    // before it must still find nothing.
    QTimer::singleShot(30, m_window.get(), [&] {
        late = new QLabel(QStringLiteral("Gespeichert"), m_window.get());
        late->setObjectName(QStringLiteral("save-feedback"));
        late->show();
    });
    QCOMPARE(findWidget(m_window.get(), QStringLiteral("save-feedback")), nullptr);
    QLabel *shown = waitForWidget<QLabel>(m_window.get(), QStringLiteral("save-feedback"));
    QVERIFY(shown);
    QCOMPARE(shown, late.data());
    QCOMPARE(waitForText(m_window.get(), QStringLiteral("Gespeichert")), shown);

    // The label is hidden, not deleted, which is enough for waitForWidgetGone() and still makes
    // the last wait time out.
    QTimer::singleShot(30, shown, &QWidget::hide);
    QVERIFY(waitForWidgetGone(m_window.get(), QStringLiteral("save-feedback")));

    QTest::ignoreMessage(QtWarningMsg, "waitForWidget: no visible widget named \"save-feedback\" after 50 ms");
    QCOMPARE(waitForWidget(m_window.get(), QStringLiteral("save-feedback"), 50), nullptr);
}

void WidgetHelpersTest::grabsPng()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "shots" does not exist yet, so grabToPng() has to create it.
    const QString path = dir.filePath(QStringLiteral("shots/login.png"));
    QVERIFY(grabToPng(m_window.get(), path));
    const QImage image(path);
    QVERIFY(!image.isNull());
    // The file is in device pixels: a 320 by 240 window at ratio 2 gives 640 by 480.
    QCOMPARE(image.size(), m_window->size() * m_window->devicePixelRatio());
}

VELMORANTHIX_TEST_MAIN(WidgetHelpersTest)

} // namespace widget_helpers_test
#include "widget_helpers_test.moc"
