#pragma once

// Which field a refused reply stumbled on, for the log: field() notes the
// key of every look-up on its thread, so after a ModelError the last key is
// the one whose value was refused (or missing). Only the key: values may
// hold personal data.

#include <QString>

// Empty after clearLastFieldRead() until the next look-up.
[[nodiscard]] QString lastFieldRead();
void clearLastFieldRead();
