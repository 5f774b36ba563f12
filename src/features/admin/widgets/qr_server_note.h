#pragma once

// The two notes under the QR picture of a single login code: the server the
// picture names, and a warning when only this computer reaches that server,
// so that no code goes out that other devices cannot use.
//
//   if (link->server) {
//       column->addWidget(new QrServerLabel(*link->server));
//       if (isLocalOnlyServer(*link->server))
//           column->addWidget(new LocalQrServerWarning(*link->server));
//   }

#include <QFrame>
#include <QLabel>
#include <QString>

// "Dieser QR-Code enthält eine lokale Adresse (host) – …"; "localhost" when
// the address names no host.
[[nodiscard]] QString localQrServerWarning(const QString &address);

// One centred line in small grey text: "Server: " and the address's label.
class QrServerLabel final : public QLabel {
    Q_OBJECT
public:
    explicit QrServerLabel(const QString &address, QWidget *parent = nullptr);
};

// The warning in the warning tone of the notices; read out when it shows.
class LocalQrServerWarning final : public QFrame {
    Q_OBJECT
public:
    explicit LocalQrServerWarning(const QString &address, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_text;
    bool m_announced = false;
};
