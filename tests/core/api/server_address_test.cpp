// Comparing and labelling server addresses.

#include "core/api/server_address.h"

#include "support/test_main.h"

#include <QTest>

namespace server_address_test {

// Checks server addresses given as text: when two of them count as the same server, which label
// one gets, and whether it is local only. Qt Test runs each checking slot once per row of the
// _data slot that shares its name, and the rows share no state. The tables hold the rules, while
// the slots just pass a row to the functions under test.
class ServerAddressTest final : public QObject {
    Q_OBJECT

private slots:
    void comparesServers_data();
    void comparesServers();
    void labelsServers_data();
    void labelsServers();
};

void ServerAddressTest::comparesServers_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("trailing slashes") << "https://h.at/api//" << "https://h.at/api" << true;
    QTest::newRow("host case") << "https://H.AT/api" << "https://h.at/api" << true;
    // A port equal to the scheme's default is dropped before comparing, 443 for https and 80 for
    // http in the next row, while 8443 further down makes another server.
    QTest::newRow("https default port") << "https://h.at:443/api" << "https://h.at/api" << true;
    QTest::newRow("http default port") << "http://h.at:80" << "http://h.at" << true;
    QTest::newRow("other port") << "https://h.at:8443/api" << "https://h.at/api" << false;
    QTest::newRow("scheme differs") << "http://h.at/api" << "https://h.at/api" << false;
    QTest::newRow("path case matters") << "https://h.at/API" << "https://h.at/api" << false;
    // The space keeps this from parsing as a URL, so the plain text decides. That is why the
    // trailing slash, ignored in a valid address, makes a difference in the next row.
    QTest::newRow("unparsable, equal text") << "http://exa mple" << "http://exa mple" << true;
    QTest::newRow("unparsable, other text") << "http://exa mple" << "http://exa mple/" << false;
}

void ServerAddressTest::comparesServers()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(sameServer(a, b), same);
    // Swapping the arguments must not change the answer.
    QCOMPARE(sameServer(b, a), same);
}

void ServerAddressTest::labelsServers_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("localOnly");
    QTest::newRow("host only") << "https://Plan.Example.at/api" << "plan.example.at" << false;
    QTest::newRow("explicit port") << "http://192.168.1.20:8080/api" << "192.168.1.20:8080" << false;
    QTest::newRow("the scheme's own port") << "https://plan.example.at:443/api" << "plan.example.at" << false;
    QTest::newRow("bare word") << "planserver" << "planserver" << true;
    QTest::newRow("empty") << "" << "" << true;
    QTest::newRow("bracketed loopback with port") << "http://[::1]:8080" << "[::1]:8080" << true;
    QTest::newRow("localhost") << "http://localhost:8080/api" << "localhost:8080" << true;
    QTest::newRow("sub.localhost") << "http://app.localhost" << "app.localhost" << true;
    QTest::newRow("127.x") << "http://127.0.0.2" << "127.0.0.2" << true;
    QTest::newRow("emulator host") << "http://10.0.2.2:8080" << "10.0.2.2:8080" << true;
    QTest::newRow("private network is reachable") << "http://10.0.0.7" << "10.0.0.7" << false;
}

void ServerAddressTest::labelsServers()
{
    QFETCH(QString, address);
    QFETCH(QString, label);
    QFETCH(bool, localOnly);
    QCOMPARE(serverLabel(address), label);
    QCOMPARE(isLocalOnlyServer(address), localOnly);
}

VELMORANTHIX_TEST_GUILESS_MAIN(ServerAddressTest)

} // namespace server_address_test
#include "server_address_test.moc"
