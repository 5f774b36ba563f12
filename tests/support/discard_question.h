#pragma once

// The question an overlay asks before it drops typed input, answered as a
// user answers it. Only for tests that link core_widgets.

#include "core/widgets/modal_overlay.h"
#include "support/widget_helpers.h"

namespace testing_support {

// Answers "Änderungen verwerfen?" over window: "Verwerfen" or "Weiter
// bearbeiten". False when that question is not the topmost layer.
[[nodiscard]] inline bool answerDiscardQuestion(QWidget *window, bool discard)
{
    ModalOverlay *top = ModalOverlay::topmostOverlay(window);
    if (!top || top->titleText() != QStringLiteral("Änderungen verwerfen?"))
        return false;
    return clickText(top, discard ? QStringLiteral("Verwerfen") : QStringLiteral("Weiter bearbeiten"));
}

} // namespace testing_support
