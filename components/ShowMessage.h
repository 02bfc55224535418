#pragma once
// The console's message boxes: every fixed message and every Yes/No question of the
// program goes through here.
//  - In tests a hook receives each text instead of a box and answers the questions.
//  - With XR_MESSAGE_LOG set (unattended runs), the text is appended to that file
//    (UTF-8, one per line, line breaks inside written as "\n"), questions prefixed "? "
//    and answered No, and no box is shown.
//  - Otherwise a modal box; CloseMessageBoxes() closes every box that is showing, so a
//    request to end the program is never held up by a box waiting for OK.
#include <QString>
#include <functional>

class QWidget;

void ShowMessage(const QString &text, QWidget *parent = nullptr);
// A question with the buttons "Да" and "Нет"; true for "Да". A box closed any other
// way (its frame, Esc, CloseMessageBoxes) answers "Нет".
bool AskYesNo(const QString &text, QWidget *parent = nullptr);

// Test seam: receives every message and question; its result answers a question
// (true = "Да") and is ignored for a message. Pass {} to remove.
using MessageHook = std::function<bool(const QString &text, bool question)>;
void SetMessageHook(MessageHook hook);
// Convenience for tests that only record messages (questions are answered "Нет").
void SetShowMessageHook(std::function<void(const QString &)> hook);

// Closes every message box that is showing now (each answers as if closed by its frame).
void CloseMessageBoxes();
// How many message boxes are showing.
int OpenMessageBoxes();
