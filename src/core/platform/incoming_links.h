#pragma once

#include <QObject>
#include <QUrl>

// Where links that open the program come from (a URL scheme handler, a
// single-instance hand-over). The desktop build has none, so the registered
// source never emits; tests drive one by hand.
class IncomingLinkSource : public QObject {
    Q_OBJECT
public:
    static constexpr auto kPlatformKey = "incoming-links";
    using QObject::QObject;

    // The link the program was started with, if any.
    [[nodiscard]] virtual QUrl initialLink() const { return {}; }

Q_SIGNALS:
    void linkReceived(const QUrl &link);
};

// The source of this platform: nothing ever arrives.
class EmptyIncomingLinkSource final : public IncomingLinkSource {
    Q_OBJECT
public:
    using IncomingLinkSource::IncomingLinkSource;
};
