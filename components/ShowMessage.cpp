#include "ShowMessage.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

namespace {
std::function<void(const QString &)> &hook()
{
    static std::function<void(const QString &)> h;
    return h;
}
} // namespace

void SetShowMessageHook(std::function<void(const QString &)> h) { hook() = std::move(h); }

void ShowMessage(const QString &text, QWidget *parent)
{
    if (hook()) {
        hook()(text);
        return;
    }
    const QByteArray log = qgetenv("XR_MESSAGE_LOG");
    if (!log.isEmpty()) {
        QFile f(QString::fromLocal8Bit(log));
        if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
            QString line = text;
            line.replace(QLatin1Char('\r'), QString()).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            f.write(line.toUtf8() + '\n');
        }
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    box.exec();
}
