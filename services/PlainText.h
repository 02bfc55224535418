#pragma once
// Text that came from outside (file names, mail subjects, table fields) made safe for
// one line of a journal or a desktop notification.
#include <QString>

namespace xr::services {

// Every control character (C0, DEL, C1), line and paragraph separator and direction
// override becomes one blank, so the text stays on one line and reads as it is stored.
QString OneLine(const QString &text);

// Plain text for a notification body, which a notification server may read as simple
// markup: OneLine, then &, < and > written as entities, cut so that the result holds
// at most maxChars characters (an entity and a surrogate pair are never split; a cut
// text ends with "…").
QString EscapedBody(const QString &text, int maxChars);

} // namespace xr::services
