/*
 * Turns Qt's application state signal into a counter. Any state other than active sets a flag, and
 * the next activation clears it and adds one, so inactive, hidden, active counts as one return,
 * not two.
 */
#include "core/session/app_resume_tick.h"

#include <QGuiApplication>

AppResumeTick::AppResumeTick() = default;
AppResumeTick::~AppResumeTick() = default;

int AppResumeTick::build(Ref &)
{
    // A rebuild replaces the listener, and Qt drops the connections of a destroyed context object,
    // so one return is not counted twice.
    m_listener = std::make_unique<QObject>();
    // Without a GUI application there is no lifecycle to follow.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The first activation at start is no return to the program.
        m_wasInactive = false;
        QObject::connect(app, &QGuiApplication::applicationStateChanged, m_listener.get(),
                         [this](Qt::ApplicationState applicationState) {
                             if (applicationState != Qt::ApplicationActive) {
                                 m_wasInactive = true;
                                 return;
                             }
                             if (!m_wasInactive)
                                 return;
                             m_wasInactive = false;
                             setState(state() + 1);
                         });
    }
    return 0;
}

const ControllerProvider<AppResumeTick> appResumeTickProvider(QStringLiteral("appResumeTick"));
