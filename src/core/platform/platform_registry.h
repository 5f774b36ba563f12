#pragma once

// The facilities of the operating system, registered by the host program and
// looked up by the application. An interface names its registration key:
//
//   struct IncomingLinkSource { static constexpr auto kPlatformKey = "incoming-links"; ... };
//   registry.add<IncomingLinkSource>(std::make_shared<EmptyIncomingLinkSource>());
//   auto links = registry.get<IncomingLinkSource>();   // null when nothing registered
//
// Keys are plain texts rather than type ids because the registry crosses the
// boundary between the program and the application library.

#include <QHash>
#include <QString>

#include <memory>

class PlatformRegistry final {
public:
    template<typename Interface>
    void add(std::shared_ptr<Interface> adapter)
    {
        m_adapters.insert(QString::fromLatin1(Interface::kPlatformKey), std::static_pointer_cast<void>(std::move(adapter)));
    }

    template<typename Interface>
    [[nodiscard]] std::shared_ptr<Interface> get() const
    {
        return std::static_pointer_cast<Interface>(m_adapters.value(QString::fromLatin1(Interface::kPlatformKey)));
    }

    [[nodiscard]] bool contains(const QString &key) const { return m_adapters.contains(key); }
    [[nodiscard]] QStringList keys() const { return m_adapters.keys(); }

private:
    QHash<QString, std::shared_ptr<void>> m_adapters;
};
