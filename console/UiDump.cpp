/*
 * Writes a text snapshot of the main window to the file named by XR_UI_DUMP. It records the title,
 * p1's text, colour and cursor, each item of six lists, and two timers' intervals and running
 * states. QSaveFile replaces the target only on commit, so a reader never sees a half-written
 * dump.
 */
#include "UiDump.h"

#include "FormKit.h"
#include "xrinterface.h"

#include <QListWidget>
#include <QSaveFile>
#include <QTimer>

namespace xr::console {

namespace {
QString timerLine(const QTimer *t)
{
    return t->objectName() + QLatin1Char('=') + QString::number(t->interval()) +
           (t->isActive() ? QStringLiteral(" running") : QStringLiteral(" stopped")) + QLatin1Char('\n');
}
} // namespace

void WriteUiDump(const TForm1 &form)
{
    // Static: the variable is read on the first call only.
    static const QString target = qEnvironmentVariable("XR_UI_DUMP");
    if (target.isEmpty())
        return;
    QString out;
    out += QStringLiteral("Caption=") + form.windowTitle() + QLatin1Char('\n');
    out += QStringLiteral("p1=") + form.p1->text() + QLatin1Char('|') +
           form.p1->palette().color(QPalette::WindowText).name() + QLatin1Char('|') +
           (form.p1->cursor().shape() == Qt::PointingHandCursor ? QStringLiteral("hand") : QStringLiteral("arrow")) +
           QLatin1Char('\n');
    // The lists always come in this order, one line per item, each prefixed with its list's object
    // name.
    for (const QListWidget *list : {form.ListBox3, form.ListBox1, form.lbLog, form.ListBox2, form.ListBox4, form.ListBox5})
        for (int i = 0; i < list->count(); ++i)
            out += list->objectName() + QLatin1Char('=') + list->item(i)->text() + QLatin1Char('\n');
    out += timerLine(form.connecttimer);
    out += timerLine(form.DisconnectT);
    QSaveFile f(target);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly)) {
        f.write(out.toUtf8());
        f.commit();
    }
}

} // namespace xr::console
