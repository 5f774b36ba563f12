// The error line of forms and the e-mail check.

#include "core/widgets/form_errors.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QVBoxLayout>

namespace form_errors_test {

using namespace testing_support;

class FormErrorsTest final : public QObject {
    Q_OBJECT

private slots:
    void validateEmail_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        // Blanks around the address are accepted, while a blank inside it is an error, as a row
        // below shows.
        QTest::newRow("blanks around") << "  anna@klinik.at  " << QString();
        QTest::newRow("no dot after at") << "anna@klinik" << "Ungültige E-Mail-Adresse.";
        QTest::newRow("blank inside") << "anna maria@klinik.at" << "Ungültige E-Mail-Adresse.";
        QTest::newRow("two at") << "anna@@klinik.at" << "Ungültige E-Mail-Adresse.";
        // Blanks only count as nothing typed and so ask for an address instead of calling it
        // invalid.
        QTest::newRow("blanks only") << "   " << "Bitte E-Mail-Adresse eingeben.";
    }

    void validateEmail()
    {
        QFETCH(QString, value);
        QFETCH(QString, error);
        // The leading :: is needed because this method has the same name as the function and would
        // hide it. No error becomes an empty string, which the rows use for a valid address.
        QCOMPARE(::validateEmail(value).value_or(QString()), error);
    }

    void validateEmailWithoutValueAsksForOne()
    {
        // The data column holds a QString and cannot carry a missing value, so this case has its
        // own test.
        QCOMPARE(::validateEmail(std::nullopt).value_or(QString()), QStringLiteral("Bitte E-Mail-Adresse eingeben."));
    }

    void errorLineTakesNoSpaceWithoutMessage_data()
    {
        QTest::addColumn<ErrorLine::Look>("look");
        QTest::newRow("under a field") << ErrorLine::Look::Field;
        QTest::newRow("the form's box") << ErrorLine::Look::Form;
    }

    void errorLineTakesNoSpaceWithoutMessage()
    {
        QFETCH(ErrorLine::Look, look);
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *error = new ErrorLine(look, &page);
        layout->addWidget(error);
        // The page is shown first, because isVisible() is false for any child of a hidden parent
        // and the checks would say nothing.
        page.show();
        QVERIFY(!error->isVisible());
        error->setMessage(QStringLiteral("<b>Server</b> sagt nein"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("<b>Server</b> sagt nein"));
        QCOMPARE(error->textFormat(), Qt::PlainText);
        // In the form look an inner label draws the message, so that label must be set to plain
        // text too; the format of the line itself would not protect it.
        if (look == ErrorLine::Look::Form) {
            auto *text = findWidget<QLabel>(error, QStringLiteral("formErrorMessage"));
            QVERIFY(text);
            QCOMPARE(text->textFormat(), Qt::PlainText);
            QCOMPARE(text->text(), QStringLiteral("<b>Server</b> sagt nein"));
        }
        // An empty message is none: no empty red line or box.
        error->setMessage(QString());
        QVERIFY(!error->isVisible());
        QCOMPARE(error->message(), std::nullopt);
        // A message is set again first, so that clearing it with nullopt is tested from the
        // visible state and not from one that is already empty.
        error->setMessage(QStringLiteral("Nein"));
        error->setMessage(std::nullopt);
        QVERIFY(!error->isVisible());
        QCOMPARE(error->message(), std::nullopt);
        QCOMPARE(error->text(), QString());
    }

    // The box is as tall as its wrapped message needs, on a narrow form too.
    void formBoxGrowsWithItsWrappedMessage()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *error = new ErrorLine(ErrorLine::Look::Form, &page, QStringLiteral("kurz"));
        layout->addWidget(error);
        // The stretch takes the spare height of the page, so the box gets what it needs and its
        // growth can be measured.
        layout->addStretch(1);
        // At 240 px the long message has to wrap, while the short one stays on one line as the
        // measure.
        page.resize(240, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *text = findWidget<QLabel>(error, QStringLiteral("formErrorMessage"));
        QTRY_VERIFY(text->height() > 0);
        const int shortHeight = error->height();
        error->setMessage(QStringLiteral("Diese E-Mail-Adresse ist schon vergeben, bitte nimm eine andere."));
        QTRY_VERIFY(error->height() > shortHeight);
        // The label must be at least as tall as its text needs at the width it really got, or the
        // last lines would be cut off.
        QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
        // A taller label is not enough: its lower edge must also lie inside the box around it.
        QVERIFY(text->geometry().bottom() < error->height());
    }

    // Forms name their box ("register-error"); it looks the same under any name.
    void formBoxLooksTheSameUnderAnyName()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *plain = new ErrorLine(ErrorLine::Look::Form, &page, QStringLiteral("Nein"));
        auto *named = new ErrorLine(ErrorLine::Look::Form, &page, QStringLiteral("Nein"));
        // The name is given after construction, as a form would do it, so the look must not depend
        // on the name the box was built with, for instance through a style sheet rule that selects
        // by name.
        named->setObjectName(QStringLiteral("register-error"));
        layout->addWidget(plain);
        layout->addWidget(named);
        page.resize(300, 300);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Waits until the layout has given both boxes the same size; images of different sizes
        // would never be equal.
        QTRY_COMPARE(named->size(), plain->size());
        // The unnamed box serves as the model: same look, message and width, so every pixel of the
        // named one has to match.
        const QImage expected = plain->grab().toImage();
        QCOMPARE(named->grab().toImage(), expected);
        // And it is a box: its fill differs from the page around it.
        QVERIFY(expected.pixel(expected.width() / 2, 3) != page.grab().toImage().pixel(2, 2));
    }
};

VELMORANTHIX_TEST_MAIN(FormErrorsTest)

} // namespace form_errors_test
#include "form_errors_test.moc"
