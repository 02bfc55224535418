#pragma once
// The console's modal message box. Every fixed message of the program goes through
// here, so tests and unattended runs can record messages instead of blocking:
// with XR_MESSAGE_LOG set, the text is appended to that file (UTF-8, one message
// per line, line breaks inside a message written as "\n") and no box is shown.
// An in-process hook (tests) takes precedence over both.
#include <QString>
#include <functional>

class QWidget;

void ShowMessage(const QString &text, QWidget *parent = nullptr);

// Installs a hook that receives every message instead of the box; pass {} to remove.
void SetShowMessageHook(std::function<void(const QString &)> hook);
