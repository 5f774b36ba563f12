#pragma once

// What the features' screenshot files register (walked by screenshot_list.cpp
// the way the application walks the features): the --open values and the
// steps of a run at their stages. main.cpp only parses the command line,
// sets up the sign-in states, runs the stages and takes the picture.
//
//   registry.add(QStringLiteral("log-change"), ScreenshotOpening{.open = [](ScreenshotRun &run) { ... }});
//   registry.add(QStringLiteral("log-month"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
//       if (run.settled && run.app.location() == QStringLiteral("/log"))
//           showActivityLogMonth(run.app);
//       return true;
//   }});

#include "core/shell/feature_registry.h"

#include <QString>

#include <functional>

class QCommandLineParser;
class QTextStream;
class QWidget;

namespace testing_support {
class AppFixture;
struct FixtureUser;
}

// One run of the tool: what the command line asked for, and what the steps
// hand on to the picture.
struct ScreenshotRun {
    testing_support::AppFixture &app;
    const QCommandLineParser &options;
    QString state;    // --state
    QString location; // --location; empty without one
    QString open;     // --open; empty without one
    // The state's user as the server knows it.
    const testing_support::FixtureUser &user;
    // Whether the start came to rest; known from AtLocation on.
    bool settled = false;
    // A popup menu is laid under this control in the picture (else where it opened).
    QWidget *popupOpener = nullptr;
};

// When a step runs, in this order.
enum class ScreenshotStage {
    Replies,     // the signed-in states' answers, before the offline and slow states take the server over
    BeforeStart, // answers of a location or an option, after the opening's preparation
    AtLocation,  // right after going to --location
    AfterStart,  // after --push and the update's phase: the flows of a state
    Settled,     // after the last layout and paint, before the opening
};

// A step of every run; each decides from the run whether it applies. False
// ends the run with exit code 1, after the step said why (screenshotErrors()).
struct ScreenshotStep {
    ScreenshotStage stage = ScreenshotStage::Replies;
    std::function<bool(ScreenshotRun &run)> run{};
};

// What an --open value opens. A name ending in ':' takes the values that
// start with it ("gap-menu:2025-03-12"); the empty name takes every value no
// other opening takes.
struct ScreenshotOpening {
    // Before the start: the answers and stored accounts it needs; may be empty.
    std::function<void(ScreenshotRun &run)> prepare{};
    // After the page settled; false when nothing could be opened.
    std::function<bool(ScreenshotRun &run)> open{};
    // Said when open fails; %1 is the value after the family's name. Empty:
    // "Nichts zum Öffnen gefunden: <value>".
    QString failure{};
};

// The opening of an --open value; null for an empty value or when none takes it.
[[nodiscard]] const FeatureEntry<ScreenshotOpening> *findScreenshotOpening(const FeatureRegistry &registry,
                                                                         const QString &open);
// Runs the steps of one stage in their order; false when one failed.
[[nodiscard]] bool runScreenshotStage(const FeatureRegistry &registry, ScreenshotStage stage, ScreenshotRun &run);
// Standard error, for the messages of a failed step or opening.
[[nodiscard]] QTextStream &screenshotErrors();
// Waits for the event loop to lay out and paint (the pictures' pauses).
void screenshotSettle(int milliseconds);
// Waits until the window shows no loading placeholder and two drawings of it
// a moment apart agree: a page caught loading or mid-layout on a busy
// machine. False when its placeholders stayed for timeoutMs or it kept
// changing for seconds after (an animation); the picture is then taken as it is.
[[nodiscard]] bool screenshotSettleWindow(QWidget *window, int timeoutMs = 30000);
