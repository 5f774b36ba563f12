#pragma once

// A counter that rises by one each time the program becomes active again
// after it was inactive. Lists that must refetch after a return to the
// program watch it; its value means nothing but "changed".

#include "core/state/provider.h"

#include <QObject>

#include <memory>

class AppResumeTick final : public Controller<int> {
public:
    AppResumeTick();
    ~AppResumeTick() override;

    int build(Ref &ref) override;

private:
    // Owns the connection to the application's state signal.
    std::unique_ptr<QObject> m_listener;
    bool m_wasInactive = false;
};

extern const ControllerProvider<AppResumeTick> appResumeTickProvider;
