#pragma once
// The text of a failure that is only logged, never shown. An ApiException's
// text form carries status, code and message, never the body.

#include <QString>

#include <exception>

[[nodiscard]] QString failureLogText(const std::exception_ptr &error);
