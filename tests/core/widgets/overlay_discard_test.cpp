// Closing a dialog or sheet that holds typed input: Escape, "Abbrechen" and a
// tap beside it close at once while nothing was typed and ask "Änderungen
// verwerfen?" once something was; Escape in an open list closes only the
// list; a dialog that grows keeps its top edge.

#include "core/widgets/modal_overlay.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace overlay_discard_test {

using namespace testing_support;

namespace {

// A form with every kind of field a dialog types into, a search that holds
// nothing worth keeping, a list to open and "Abbrechen".
struct FormDialog {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<ModalOverlay> overlay;
    QLineEdit *line = nullptr;
    QPlainTextEdit *text = nullptr;
    QSpinBox *spin = nullptr;
    QLineEdit *search = nullptr;
    QComboBox *list = nullptr;
    QPushButton *cancel = nullptr;
    QLabel *extra = nullptr;

    explicit FormDialog(ModalOverlay::Options options = {}, const QString &prefilled = {})
    {
        window->resize(800, 600);
        window->show();
        window->activateWindow();
        overlay = new ModalOverlay(window.get(), options);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->addWidget(new QLabel(QStringLiteral("Buchung hinzufügen")));
        line = new QLineEdit(prefilled);
        line->setObjectName(QStringLiteral("line"));
        text = new QPlainTextEdit;
        text->setObjectName(QStringLiteral("text"));
        text->setFixedHeight(60);
        spin = new QSpinBox;
        spin->setObjectName(QStringLiteral("spin"));
        search = new QLineEdit;
        search->setObjectName(QStringLiteral("search"));
        ModalOverlay::ignoreTyping(search);
        list = new QComboBox;
        list->setObjectName(QStringLiteral("list"));
        list->addItems({QStringLiteral("Urlaub"), QStringLiteral("Zeitausgleich")});
        cancel = new QPushButton(QStringLiteral("Abbrechen"));
        cancel->setObjectName(QStringLiteral("cancel"));
        extra = new QLabel(QStringLiteral("Kontingent: +8:00 h auf „Urlaub“ für Anna Berger buchen."));
        extra->setMinimumHeight(120);
        extra->hide();
        for (QWidget *w : std::initializer_list<QWidget *>{line, text, spin, search, list, extra, cancel})
            column->addWidget(w);
        QPointer<ModalOverlay> guard = overlay;
        QObject::connect(cancel, &QPushButton::clicked, cancel, [guard] {
            if (guard)
                guard->requestDismiss();
        });
        overlay->setContent(content);
        overlay->open();
    }

    [[nodiscard]] ModalOverlay *question() const
    {
        ModalOverlay *top = ModalOverlay::topmostOverlay(window.get());
        return top != overlay ? top : nullptr;
    }
};

bool tapBeside(ModalOverlay *overlay)
{
    if (!overlay || overlay->panel()->geometry().contains(QPoint(4, 4)))
        return false;
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    return true;
}

// Closes the way a user does; false when that way was not there.
bool closeBy(const QString &way, FormDialog &form)
{
    if (way == QLatin1String("escape"))
        return pressKey(Qt::Key_Escape);
    if (way == QLatin1String("cancel"))
        return clickNamed(form.overlay, QStringLiteral("cancel"));
    return tapBeside(form.overlay);
}

} // namespace

class OverlayDiscardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void closingAsksOnlyOnceSomethingWasTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("asks");
        const QStringList ways{QStringLiteral("escape"), QStringLiteral("cancel"), QStringLiteral("tap")};
        for (const QString &way : ways) {
            QTest::addRow("nothing typed, %s", qPrintable(way)) << QString() << QString() << way << false;
            QTest::addRow("line, %s", qPrintable(way)) << QStringLiteral("line") << QStringLiteral("7") << way << true;
            QTest::addRow("text, %s", qPrintable(way))
                << QStringLiteral("text") << QStringLiteral("Bitte tauschen") << way << true;
            QTest::addRow("spin box, %s", qPrintable(way)) << QStringLiteral("spin") << QStringLiteral("4") << way << true;
            QTest::addRow("search, %s", qPrintable(way)) << QStringLiteral("search") << QStringLiteral("Ann") << way << false;
        }
        // Typed and taken back again: nothing is lost.
        QTest::newRow("typed and erased") << QStringLiteral("line") << QStringLiteral("7\b") << QStringLiteral("escape")
                                          << false;
    }

    void closingAsksOnlyOnceSomethingWasTyped()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, way);
        QFETCH(bool, asks);
        FormDialog form;
        QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
        if (!field.isEmpty()) {
            QWidget *target = findWidget(form.overlay, field);
            target->setFocus(Qt::TabFocusReason);
            for (const QChar c : typed) {
                if (c == QLatin1Char('\b'))
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
                else
                    QTest::keyClicks(QApplication::focusWidget(), QString(c));
            }
        }
        QVERIFY(closeBy(way, form));
        if (!asks) {
            QVERIFY(form.overlay.isNull() || form.overlay->isFinished());
            return;
        }
        QVERIFY(form.overlay && !form.overlay->isFinished());
        ModalOverlay *question = form.question();
        QVERIFY(question);
        QCOMPARE(question->titleText(), QStringLiteral("Änderungen verwerfen?"));
        QVERIFY(findWidget(question, QStringLiteral("confirm-dialog-message")));
        // "Weiter bearbeiten" keeps the dialog and what was typed; after Escape
        // the field typed in has the keyboard again.
        QVERIFY(clickText(question, QStringLiteral("Weiter bearbeiten")));
        QVERIFY(!form.overlay->isFinished());
        QVERIFY(!form.question());
        if (way == QLatin1String("escape"))
            QCOMPARE(QApplication::focusWidget(), findWidget(form.overlay, field));
        else
            QVERIFY(form.overlay->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == form.overlay);
        // Asked again, "Verwerfen" closes it.
        QVERIFY(closeBy(way, form));
        QVERIFY(form.question());
        QVERIFY(clickText(form.question(), QStringLiteral("Verwerfen")));
        QVERIFY(form.overlay.isNull() || form.overlay->isFinished());
        QVERIFY(!form.overlay || !form.overlay->result().has_value());
    }

    // Text the dialog put there itself is no typing; an overlay that keeps
    // nothing worth asking about, and one whose content kept what was typed, close at once.
    void closingWithoutLossNeverAsks_data()
    {
        QTest::addColumn<QString>("prefilled");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<bool>("kept");
        QTest::newRow("prefilled, only focused") << QStringLiteral("Anna") << true << false;
        QTest::newRow("asking off") << QString() << false << false;
        QTest::newRow("typed and kept") << QString() << true << true;
    }

    void closingWithoutLossNeverAsks()
    {
        QFETCH(QString, prefilled);
        QFETCH(bool, ask);
        QFETCH(bool, kept);
        FormDialog form({.askBeforeDiscard = ask}, prefilled);
        QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
        form.line->setFocus(Qt::TabFocusReason);
        if (prefilled.isEmpty())
            QTest::keyClicks(form.line, QStringLiteral("8"));
        if (kept)
            form.overlay->setUnsavedChanges(false);
        QVERIFY(pressKey(Qt::Key_Escape));
        QVERIFY(form.overlay.isNull() || form.overlay->isFinished());
    }

    // A change that is no typing, reported by the content, asks too.
    void reportedChangesAsk()
    {
        FormDialog form;
        QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
        form.overlay->setUnsavedChanges(true);
        QVERIFY(tapBeside(form.overlay));
        QVERIFY(form.question());
        QVERIFY(!form.overlay->isFinished());
    }

    // Written for a bug: Escape on the open account list closed the whole booking dialog and dropped the hours.
    void escapeInAnOpenListClosesOnlyTheList()
    {
        FormDialog form;
        QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
        form.line->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(form.line, QStringLiteral("7"));
        form.list->setFocus(Qt::TabFocusReason);
        form.list->showPopup();
        QTRY_VERIFY(form.list->view()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!form.list->view()->isVisible());
        QVERIFY(form.overlay && !form.overlay->isFinished());
        QVERIFY(!form.question());
        QCOMPARE(form.line->text(), QStringLiteral("7"));
        // The next Escape is the dialog's again.
        QVERIFY(pressKey(Qt::Key_Escape));
        QVERIFY(form.question());
    }

    // Written for a bug: the summary line that the first digit adds re-centred the
    // dialog, and "Kommentar" moved up under the pointer.
    void aGrowingDialogKeepsItsTopEdge_data()
    {
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("growth");
        QTest::addColumn<bool>("fits");
        QTest::newRow("room below") << 600 << 60 << true;
        QTest::newRow("reaching the bottom") << 460 << 200 << false;
    }

    void aGrowingDialogKeepsItsTopEdge()
    {
        QFETCH(int, windowHeight);
        QFETCH(int, growth);
        QFETCH(bool, fits);
        FormDialog form;
        form.window->resize(800, windowHeight);
        QVERIFY(QTest::qWaitForWindowActive(form.window.get()));
        QTRY_VERIFY(qAbs(form.overlay->panel()->geometry().center().y() - windowHeight / 2) <= 1);
        const QRect before = form.overlay->panel()->geometry();
        form.extra->setMinimumHeight(growth);
        form.extra->show();
        QTRY_VERIFY(form.overlay->panel()->height() > before.height());
        const QRect after = form.overlay->panel()->geometry();
        const int inset = 24;
        QCOMPARE(before.top() + after.height() <= windowHeight - inset, fits);
        if (fits) {
            QCOMPARE(after.top(), before.top());
        } else {
            // It moves up only as far as it must to stay inside the window.
            QCOMPARE(after.bottom() + 1, windowHeight - inset);
            QVERIFY(after.top() < before.top());
        }
        // A new window size centres it again.
        form.window->resize(800, windowHeight + 100);
        QTRY_VERIFY(qAbs(form.overlay->panel()->geometry().center().y() - (windowHeight + 100) / 2) <= 1);
    }
};

VELMORANTHIX_TEST_MAIN(OverlayDiscardTest)

} // namespace overlay_discard_test
#include "overlay_discard_test.moc"
