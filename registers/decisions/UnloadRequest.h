#pragma once
// Decisions of the report request windows TForm5 (a period) and TForm6 (full unload):
// the number of registers from config.ini, the lines of unload.flr, and which registers
// get the file in which order.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace xr::registers {

// NPOS of section POS of config.ini in the program folder; 1 when the key is missing,
// not a whole number, or the file cannot be read. A value above nine counts as nine (the
// registers' folders are pos01 .. pos09); zero or less is kept.
int ReadNpos();

// The content of unload.flr, lines ended by CR LF: "<d>" and "<first>;<last>" in the
// regional short date (no time part) for a period, "<all>" for a full unload.
QByteArray PeriodRequestText(const QDate &first, const QDate &last);
QByteArray FullUnloadRequestText();

// c:\T_pos\pos0<N>\unload.flr
QString UnloadRequestPath(int n);

struct UnloadOutcome {
    QList<int> written; // registers whose file was written, in order
    QList<int> missed;  // chosen registers that got no file (failed, or after a failure under "На ВСЕ")
    QString firstError; // the reason of the first failure, with the file's path
    bool disableButton = false; // "Выгрузить" is disabled after the attempt
};

// Writes the request for the chosen registers. With "На ВСЕ" (`all`) registers 1..npos in
// order (nine at most), and the first failure ends the loop; otherwise each register 1..4 whose check
// box is checked, a failure skipping only that register. `write(n, error)` writes the
// file of register n and returns false with the reason on failure.
using RequestWriter = std::function<bool(int n, QString &error)>;
UnloadOutcome SendUnloadRequest(bool all, int npos, const std::array<bool, 4> &checked, const RequestWriter &write);

// The writer of the real files: creates or truncates unload.flr with `content`.
RequestWriter UnloadFileWriter(const QByteArray &content);

// Shown when registers got no request: the registers and the first reason.
QString MissedMessage(const UnloadOutcome &outcome);

} // namespace xr::registers
