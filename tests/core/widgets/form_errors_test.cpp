// The error line of forms and the e-mail check.

#include "core/widgets/form_errors.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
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
        QTest::newRow("blanks around") << "  anna@klinik.at  " << QString();
        QTest::newRow("no dot after at") << "anna@klinik" << "Ungültige E-Mail-Adresse.";
        QTest::newRow("blank inside") << "anna maria@klinik.at" << "Ungültige E-Mail-Adresse.";
        QTest::newRow("two at") << "anna@@klinik.at" << "Ungültige E-Mail-Adresse.";
        QTest::newRow("blanks only") << "   " << "Bitte E-Mail-Adresse eingeben.";
    }

    void validateEmail()
    {
        QFETCH(QString, value);
        QFETCH(QString, error);
        QCOMPARE(::validateEmail(value).value_or(QString()), error);
    }

    void validateEmailWithoutValueAsksForOne()
    {
        QCOMPARE(::validateEmail(std::nullopt).value_or(QString()), QStringLiteral("Bitte E-Mail-Adresse eingeben."));
    }

    void formErrorTextTakesNoSpaceWithoutMessage()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *error = new FormErrorText(std::nullopt, &page);
        layout->addWidget(error);
        page.show();
        QVERIFY(!error->isVisible());
        error->setMessage(QStringLiteral("<b>Server</b> sagt nein"));
        QVERIFY(error->isVisible());
        auto *text = findWidget<QLabel>(error, QStringLiteral("formErrorMessage"));
        QVERIFY(text);
        QCOMPARE(text->textFormat(), Qt::PlainText);
        QCOMPARE(text->text(), QStringLiteral("<b>Server</b> sagt nein"));
        error->setMessage(std::nullopt);
        QVERIFY(!error->isVisible());
        QCOMPARE(error->message(), std::nullopt);
    }
};

VELMORANTHIX_TEST_MAIN(FormErrorsTest)

} // namespace form_errors_test
#include "form_errors_test.moc"
