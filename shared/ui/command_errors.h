#pragma once
// Every command of a main window, and every dialog command that does work, runs through here:
// whatever it throws ends as one message and the window stays usable. Nothing throws through
// Qt's event loop.
#include <QString>
#include <functional>

#include "shared/core/localizer.h"

class QWidget;

// Runs `command`; the empty string when it ran through, otherwise one message for what it threw:
// the window's `outOfMemory` text for a failed allocation, the text of any other std::exception
// as LocalizedError gives it (a file error names the file and the reason; the error of a worker
// thread arrives the same way), "Unexpected error" for anything else. Every text but values
// passes `localize`.
QString CommandError(const std::function<void()>& command, const char* outOfMemory,
                     const TLocalizeText& localize = {});

// The same, with the message shown in a critical box over `parent` under its window title.
// True when the command ran through.
bool RunCommand(QWidget* parent, const std::function<void()>& command, const char* outOfMemory,
                const TLocalizeText& localize = {});
